#include "analysis/fast/FrameKernel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace fastscore {

namespace {

// 8-wide float differences widened to two 4-wide double sums; every lane adds its
// pair's terms in bin order, exactly as the scalar distance does. With kLeast, the smallest
// sum is taken from the registers too.
template <int kVectors, bool kLeast = false>
__attribute__((target("avx2"))) void kernelAvx2Columns(const float* row, const float* block,
                                                       int bins, double* out,
                                                       double* least = nullptr) {
    __m256d lo[kVectors];
    __m256d hi[kVectors];
    for (int v = 0; v < kVectors; ++v) {
        lo[v] = _mm256_setzero_pd();
        hi[v] = _mm256_setzero_pd();
    }
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    for (int k = 0; k < bins; ++k) {
        const __m256 a = _mm256_set1_ps(row[k]);
        const float* b = block + static_cast<long>(k) * kBlockColumns;
        for (int v = 0; v < kVectors; ++v) {
            const __m256 d = _mm256_and_ps(_mm256_sub_ps(a, _mm256_loadu_ps(b + 8 * v)), magnitude);
            lo[v] = _mm256_add_pd(lo[v], _mm256_cvtps_pd(_mm256_castps256_ps128(d)));
            hi[v] = _mm256_add_pd(hi[v], _mm256_cvtps_pd(_mm256_extractf128_ps(d, 1)));
        }
    }
    for (int v = 0; v < kVectors; ++v) {
        _mm256_storeu_pd(out + 8 * v, lo[v]);
        _mm256_storeu_pd(out + 8 * v + 4, hi[v]);
    }
    if constexpr (kLeast) {
        // min(x, m) gives m when x is not a number, so such sums are left out.
        __m256d m = _mm256_set1_pd(__builtin_inf());
        for (int v = 0; v < kVectors; ++v) {
            m = _mm256_min_pd(lo[v], m);
            m = _mm256_min_pd(hi[v], m);
        }
        const __m128d half = _mm_min_pd(_mm256_castpd256_pd128(m), _mm256_extractf128_pd(m, 1));
        *least = _mm_cvtsd_f64(_mm_min_sd(half, _mm_unpackhi_pd(half, half)));
    }
}

__attribute__((target("avx2"))) void kernelAvx2(const float* row, const float* block, int bins,
                                                double* out) {
    kernelAvx2Columns<kBlockColumns / 8>(row, block, bins, out);
}

__attribute__((target("avx2"))) void leastKernelAvx2(const float* row, const float* block, int bins,
                                                     double* out, double* least) {
    kernelAvx2Columns<kBlockColumns / 8, true>(row, block, bins, out, least);
}

// Only the 8-column vectors that hold the wanted columns are computed.
__attribute__((target("avx2"))) void partKernelAvx2(const float* row, const float* block, int bins,
                                                    int columns, double* out) {
    static_assert(kBlockColumns == 32);
    switch ((columns + 7) / 8) {
    case 1:
        kernelAvx2Columns<1>(row, block, bins, out);
        break;
    case 2:
        kernelAvx2Columns<2>(row, block, bins, out);
        break;
    case 3:
        kernelAvx2Columns<3>(row, block, bins, out);
        break;
    default:
        kernelAvx2Columns<4>(row, block, bins, out);
        break;
    }
}

bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

} // namespace

BlockKernel blockKernelAvx2() {
    return hasAvx2() ? kernelAvx2 : nullptr;
}
PartBlockKernel partBlockKernelAvx2() {
    return hasAvx2() ? partKernelAvx2 : nullptr;
}
LeastBlockKernel leastBlockKernelAvx2() {
    return hasAvx2() ? leastKernelAvx2 : nullptr;
}

} // namespace fastscore

#else

namespace fastscore {
BlockKernel blockKernelAvx2() {
    return nullptr;
}
PartBlockKernel partBlockKernelAvx2() {
    return nullptr;
}
LeastBlockKernel leastBlockKernelAvx2() {
    return nullptr;
}
} // namespace fastscore

#endif
