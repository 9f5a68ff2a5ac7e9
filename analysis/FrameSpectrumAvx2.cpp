/*
 * Does the per-frame arithmetic four doubles at a time with AVX2 on x86, and elsewhere supplies
 * only a function that returns nullptr. The vector loops handle whole groups of four, and scalar
 * code with the same operations finishes what is left over. Bin 0 follows its own formula, so it
 * is computed again after the vector pass over the bins. avx2FrameKernels() tests the processor
 * before handing out the table, and the vector functions must be reached only through it, because
 * their instructions fault on a processor without AVX2.
 */
#include "analysis/FrameSpectrum.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cmath>
#include <numbers>

// Enables AVX2 for the marked functions alone, so the rest of the program can be built for older
// processors. The target does not name fma: fusing a multiplication and an addition would round
// once instead of twice and change the last bits.
#define SOUNDALIKE_AVX2 __attribute__((target("avx2")))
// For the small helpers inside the loops. A caller needs the AVX2 target as well, otherwise the
// compiler refuses the forced inlining.
#define SOUNDALIKE_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace analysis {

namespace {

// Four samples widened to doubles and windowed; with kSingleChannel, 0.0f is added first.
template <bool kSingleChannel>
SOUNDALIKE_AVX2_INLINE void window4(const float* x, const double* window, double* in) {
    __m128 v = _mm_loadu_ps(x);
    // The addition is done on floats, before widening, as in the portable version.
    if constexpr (kSingleChannel) v = _mm_add_ps(_mm_setzero_ps(), v);
    _mm256_storeu_pd(in, _mm256_mul_pd(_mm256_cvtps_pd(v), _mm256_loadu_pd(window)));
}

template <bool kSingleChannel>
SOUNDALIKE_AVX2 void windowSamples(const float* x, const double* window, double* in,
                                   std::size_t n) {
    std::size_t i = 0;
    // With n = 10, the vector loop covers samples 0 to 7 and the scalar loop samples 8 and 9.
    // Writing the test as i + 4 <= n also keeps it right for n below 4, where n - 4 would wrap
    // around.
    for (; i + 4 <= n; i += 4)
        window4<kSingleChannel>(x + i, window + i, in + i);
    for (; i < n; ++i)
        in[i] = static_cast<double>(kSingleChannel ? 0.0f + x[i] : x[i]) * window[i];
}

SOUNDALIKE_AVX2 void applyWindowAvx2(const float* x, bool singleChannel, const double* window,
                                     double* in, std::size_t n) {
    if (singleChannel)
        windowSamples<true>(x, window, in, n);
    else
        windowSamples<false>(x, window, in, n);
}

// One bin in scalar code, for bin 0 and for bins left over from the groups of four. It takes the
// start of the whole spectrum and the bin's index, because k == 0 selects the DC formula.
double magnitudeOf(const double* spectrum, std::size_t k, double spectrumScale,
                   double windowScale) {
    const double re = spectrum[2 * k] * spectrumScale;
    const double im = spectrum[2 * k + 1] * spectrumScale;
    const double mag = k == 0 ? std::abs(re / std::numbers::sqrt2) : std::sqrt(re * re + im * im);
    return mag * windowScale;
}

// Bins k to k + 3: their (re, im) pairs are scaled and squared, the squares of the real parts
// added to those of the imaginary parts, and the roots put back in bin order.
SOUNDALIKE_AVX2_INLINE void magnitudes4(const double* spectrum, __m256d scale, __m256d gain,
                                        double* mags) {
    // a holds (re, im) of bins k and k + 1, b those of bins k + 2 and k + 3. Unpacking works
    // within each 128-bit half, which is why the bins come out with the middle two swapped.
    const __m256d a = _mm256_mul_pd(_mm256_loadu_pd(spectrum), scale);
    const __m256d b = _mm256_mul_pd(_mm256_loadu_pd(spectrum + 4), scale);
    const __m256d a2 = _mm256_mul_pd(a, a);
    const __m256d b2 = _mm256_mul_pd(b, b);
    // Bins k, k + 2, k + 1, k + 3.
    const __m256d re2 = _mm256_unpacklo_pd(a2, b2);
    const __m256d im2 = _mm256_unpackhi_pd(a2, b2);
    const __m256d mag = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(re2, im2)), gain);
    // 0xd8 picks lanes 0, 2, 1, 3, which swaps the middle two back, so the order becomes k, k + 1,
    // k + 2, k + 3.
    _mm256_storeu_pd(mags, _mm256_permute4x64_pd(mag, 0xd8));
}

SOUNDALIKE_AVX2 void magnitudesAvx2(const double* spectrum, std::size_t bins, double spectrumScale,
                                    double windowScale, double* mags) {
    const __m256d scale = _mm256_set1_pd(spectrumScale);
    const __m256d gain = _mm256_set1_pd(windowScale);
    std::size_t k = 0;
    for (; k + 4 <= bins; k += 4)
        magnitudes4(spectrum + 2 * k, scale, gain, mags + k);
    for (; k < bins; ++k)
        mags[k] = magnitudeOf(spectrum, k, spectrumScale, windowScale);
    // The first group of four treated bin 0 like the others, with its imaginary part and without
    // the division by sqrt(2), so it is overwritten here. With fewer than four bins this only
    // repeats the scalar result.
    if (bins > 0) mags[0] = magnitudeOf(spectrum, 0, spectrumScale, windowScale);
}

// Each group of four bins is followed by the sixteen samples of the next frame that match it.
template <bool kSingleChannel>
SOUNDALIKE_AVX2 void magnitudesThenWindowOf(const double* spectrum, std::size_t bins,
                                            double spectrumScale, double windowScale, double* mags,
                                            const float* next, const double* window, double* in) {
    // The interleaved loop below advances in whole groups of four bins. Frames of 4 or 8 samples
    // keep only 1 or 2 bins, so they take the two steps one after the other.
    if (bins % 4 != 0) {
        magnitudesAvx2(spectrum, bins, spectrumScale, windowScale, mags);
        windowSamples<kSingleChannel>(next, window, in, 4 * bins);
        return;
    }
    const __m256d scale = _mm256_set1_pd(spectrumScale);
    const __m256d gain = _mm256_set1_pd(windowScale);
    for (std::size_t k = 0; k < bins; k += 4) {
        magnitudes4(spectrum + 2 * k, scale, gain, mags + k);
        // Four bins match sixteen samples because a frame has 4 * bins of them: k = 4 windows
        // samples 16 to 31, and the last group ends exactly at 4 * bins.
        for (std::size_t i = 4 * k; i < 4 * k + 16; i += 4)
            window4<kSingleChannel>(next + i, window + i, in + i);
    }
    // This reads the spectrum again after the whole of in has been written, so the two buffers
    // must not overlap.
    if (bins > 0) mags[0] = magnitudeOf(spectrum, 0, spectrumScale, windowScale);
}

SOUNDALIKE_AVX2 void magnitudesThenWindowAvx2(const double* spectrum, std::size_t bins,
                                              double spectrumScale, double windowScale,
                                              double* mags, const float* next, bool singleChannel,
                                              const double* window, double* in) {
    if (singleChannel)
        magnitudesThenWindowOf<true>(spectrum, bins, spectrumScale, windowScale, mags, next, window,
                                     in);
    else
        magnitudesThenWindowOf<false>(spectrum, bins, spectrumScale, windowScale, mags, next,
                                      window, in);
}

// kGroups groups of four rows, each group's four sums in the lanes of one vector: four bins of
// the four rows are loaded and transposed, then added to the sums bin after bin.
template <int kGroups>
SOUNDALIKE_AVX2 void sumRowsAvx2(const double* rows, std::size_t stride, std::size_t bins,
                                 double* sums) {
    __m256d acc[kGroups];
    for (int g = 0; g < kGroups; ++g)
        acc[g] = _mm256_setzero_pd();
    std::size_t k = 0;
    for (; k + 4 <= bins; k += 4)
        for (int g = 0; g < kGroups; ++g) {
            const double* r = rows + static_cast<std::size_t>(4 * g) * stride + k;
            const __m256d r0 = _mm256_loadu_pd(r);
            const __m256d r1 = _mm256_loadu_pd(r + stride);
            const __m256d r2 = _mm256_loadu_pd(r + 2 * stride);
            const __m256d r3 = _mm256_loadu_pd(r + 3 * stride);
            const __m256d lo01 = _mm256_unpacklo_pd(r0, r1); // bins k, k + 2 of rows 0, 1
            const __m256d hi01 = _mm256_unpackhi_pd(r0, r1); // bins k + 1, k + 3
            const __m256d lo23 = _mm256_unpacklo_pd(r2, r3);
            const __m256d hi23 = _mm256_unpackhi_pd(r2, r3);
            // The low halves (0x20) give bin k and then bin k + 1 of rows 0 to 3, the high halves
            // (0x31) bins k + 2 and k + 3. These four additions must stay in this order:
            // floating-point sums depend on it, and each row has to be added in bin order.
            acc[g] = _mm256_add_pd(acc[g], _mm256_permute2f128_pd(lo01, lo23, 0x20));
            acc[g] = _mm256_add_pd(acc[g], _mm256_permute2f128_pd(hi01, hi23, 0x20));
            acc[g] = _mm256_add_pd(acc[g], _mm256_permute2f128_pd(lo01, lo23, 0x31));
            acc[g] = _mm256_add_pd(acc[g], _mm256_permute2f128_pd(hi01, hi23, 0x31));
        }
    for (; k < bins; ++k)
        for (int g = 0; g < kGroups; ++g) {
            const double* r = rows + static_cast<std::size_t>(4 * g) * stride + k;
            // _mm256_set_pd takes the highest lane first, so r[0] lands in lane 0 and the lanes
            // keep the row order used above.
            acc[g] =
                _mm256_add_pd(acc[g], _mm256_set_pd(r[3 * stride], r[2 * stride], r[stride], r[0]));
        }
    for (int g = 0; g < kGroups; ++g)
        _mm256_storeu_pd(sums + 4 * g, acc[g]);
}

// Splits the rows into eights, then at most one four, then single rows: 15 rows go as 8, 4 and 3
// singles. The split cannot change a result, since each row keeps its own chain of additions from
// bin 0 upwards.
SOUNDALIKE_AVX2 void rowSumsAvx2(const double* rows, std::size_t stride, std::size_t count,
                                 std::size_t bins, double* sums) {
    std::size_t r = 0;
    for (; r + 8 <= count; r += 8)
        sumRowsAvx2<2>(rows + r * stride, stride, bins, sums + r);
    if (r + 4 <= count) {
        sumRowsAvx2<1>(rows + r * stride, stride, bins, sums + r);
        r += 4;
    }
    for (; r < count; ++r) {
        double sum = 0.0;
        for (std::size_t k = 0; k < bins; ++k)
            sum += rows[r * stride + k];
        sums[r] = sum;
    }
}

SOUNDALIKE_AVX2 void normaliseAvx2(const double* row, std::size_t bins, double sum, double* out) {
    std::size_t k = 0;
    if (sum == 0.0) {
        for (; k + 4 <= bins; k += 4)
            _mm256_storeu_pd(out + k, _mm256_setzero_pd());
        for (; k < bins; ++k)
            out[k] = 0.0;
        return;
    }
    // Divides by the sum rather than multiplying by its reciprocal, which would round twice and
    // could differ from the portable result.
    const __m256d divisor = _mm256_set1_pd(sum);
    for (; k + 4 <= bins; k += 4)
        _mm256_storeu_pd(out + k, _mm256_div_pd(_mm256_loadu_pd(row + k), divisor));
    for (; k < bins; ++k)
        out[k] = row[k] / sum;
}

bool hasAvx2() {
    // Fills in the processor information that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace

const FrameKernels* avx2FrameKernels() {
    // Building the table only stores function addresses, so it runs no AVX2 code and can come
    // before the test. The processor is tested on each call; frameKernels() keeps the answer.
    static const FrameKernels kernels{"avx2",         applyWindowAvx2,
                                      magnitudesAvx2, magnitudesThenWindowAvx2,
                                      rowSumsAvx2,    normaliseAvx2};
    return hasAvx2() ? &kernels : nullptr;
}

} // namespace analysis

#else

namespace analysis {
// The null result makes frameKernels() fall back to the portable table.
const FrameKernels* avx2FrameKernels() {
    return nullptr;
}
} // namespace analysis

#endif
