/*
 * Computes in plain C++ the work around each frame's transform: windowing the samples, taking
 * magnitudes, summing rows and dividing by the sums. Callers reach these functions through a table
 * of pointers, and frameKernels() hands out the AVX2 table where the processor has one and the
 * portable table otherwise. A change to the order or precision of an operation here has to be made
 * in the AVX2 functions too, or results would differ between processors.
 */
#include "analysis/FrameSpectrum.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace analysis {

namespace {

template <bool kSingleChannel>
void windowSamples(const float* x, const double* window, double* in, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        in[i] = static_cast<double>(kSingleChannel ? 0.0f + x[i] : x[i]) * window[i];
}

void applyWindowPortable(const float* x, bool singleChannel, const double* window, double* in,
                         std::size_t n) {
    if (singleChannel)
        windowSamples<true>(x, window, in, n);
    else
        windowSamples<false>(x, window, in, n);
}

void magnitudesPortable(const double* spectrum, std::size_t bins, double spectrumScale,
                        double windowScale, double* mags) {
    for (std::size_t k = 0; k < bins; ++k) {
        const double re = spectrum[2 * k] * spectrumScale;
        const double im = spectrum[2 * k + 1] * spectrumScale;
        // With a spectrumScale of sqrt(2) / n, this division leaves bin 0 scaled by 1 / n, while
        // the other bins keep sqrt(2) / n.
        const double mag =
            k == 0 ? std::abs(re / std::numbers::sqrt2) : std::sqrt(re * re + im * im);
        mags[k] = mag * windowScale;
    }
}

void magnitudesThenWindowPortable(const double* spectrum, std::size_t bins, double spectrumScale,
                                  double windowScale, double* mags, const float* next,
                                  bool singleChannel, const double* window, double* in) {
    magnitudesPortable(spectrum, bins, spectrumScale, windowScale, mags);
    applyWindowPortable(next, singleChannel, window, in, 4 * bins);
}

// Each row's sum is one chain of additions in bin order; several rows are summed side by
// side so that their chains overlap instead of waiting on each other.
template <std::size_t kRows>
void sumRowsTogether(const double* rows, std::size_t stride, std::size_t bins, double* sums) {
    double s[kRows] = {};
    for (std::size_t k = 0; k < bins; ++k)
        for (std::size_t r = 0; r < kRows; ++r)
            s[r] += rows[r * stride + k];
    std::copy(s, s + kRows, sums);
}

void rowSumsPortable(const double* rows, std::size_t stride, std::size_t count, std::size_t bins,
                     double* sums) {
    // With 11 rows, together is 8: rows 0 to 7 share one pass and rows 8 to 10 are summed one by
    // one.
    const std::size_t together = count / 8 * 8;
    for (std::size_t r = 0; r < together; r += 8)
        sumRowsTogether<8>(rows + r * stride, stride, bins, sums + r);
    for (std::size_t r = together; r < count; ++r)
        sumRowsTogether<1>(rows + r * stride, stride, bins, sums + r);
}

void normalisePortable(const double* row, std::size_t bins, double sum, double* out) {
    // A silent frame sums to 0, and 0 / 0 would fill the row with NaN.
    if (sum == 0.0) {
        std::fill(out, out + bins, 0.0);
        return;
    }
    for (std::size_t k = 0; k < bins; ++k)
        out[k] = row[k] / sum;
}

} // namespace

const FrameKernels& portableFrameKernels() {
    static const FrameKernels kernels{"portable",         applyWindowPortable,
                                      magnitudesPortable, magnitudesThenWindowPortable,
                                      rowSumsPortable,    normalisePortable};
    return kernels;
}

const FrameKernels& frameKernels() {
    // A local static is initialised once even when several threads arrive together, so the choice
    // is made a single time. The explicit return type keeps the lambda from copying the table.
    static const FrameKernels& chosen = []() -> const FrameKernels& {
        if (const FrameKernels* avx2 = avx2FrameKernels()) return *avx2;
        return portableFrameKernels();
    }();
    return chosen;
}

} // namespace analysis
