#pragma once
#include <cstddef>

namespace analysis {

// The arithmetic the spectrogram extraction does on each frame around its transform, in one
// version per instruction set. Every version performs the same operations in the same order
// for each value, so all of them give the same bits.
//
// Samples come as floats. With singleChannel they are one channel's values as given, each
// taken as the mean of one channel first: 0.0f + x, which turns -0.0f into +0.0f as mixing
// several channels does. Otherwise they are means already.
struct FrameKernels {
    const char* name;
    // in[i] = x[i] * window[i] for n samples.
    void (*applyWindow)(const float* x, bool singleChannel, const double* window, double* in,
                        std::size_t n);
    // The magnitudes of bins [0, bins) of a one-sided spectrum held as (re, im) pairs: each
    // part scaled by spectrumScale, the root of the sum of their squares scaled by
    // windowScale. The DC term keeps its real part only, divided by sqrt(2).
    void (*magnitudes)(const double* spectrum, std::size_t bins, double spectrumScale,
                       double windowScale, double* mags);
    // magnitudes() of this frame, then applyWindow() of the next frame's 4 * bins samples,
    // the two interleaved: the roots keep one unit busy while the window keeps the others.
    void (*magnitudesThenWindow)(const double* spectrum, std::size_t bins, double spectrumScale,
                                 double windowScale, double* mags, const float* next,
                                 bool singleChannel, const double* window, double* in);
    // sums[r] = the values of row r added one after the other in bin order, for count rows of
    // bins values that start stride values apart.
    void (*rowSums)(const double* rows, std::size_t stride, std::size_t count, std::size_t bins,
                    double* sums);
    // out[k] = row[k] / sum, or all zeros when sum is 0.
    void (*normalise)(const double* row, std::size_t bins, double sum, double* out);
};

// Plain C++, for every processor.
const FrameKernels& portableFrameKernels();

// The fastest version this processor runs, chosen once.
const FrameKernels& frameKernels();

// The AVX2 version when this processor has AVX2, else nullptr.
const FrameKernels* avx2FrameKernels();

} // namespace analysis
