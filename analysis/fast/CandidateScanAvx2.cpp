/*
 * Does the candidate search in a single pass with AVX2. Eight lanes each keep their best value
 * with its column, the lanes are then merged with ties settled by column, and the leftover columns
 * are read one by one. The scanner is handed out only after the CPU has been asked; otherwise, and
 * on other architectures, the result is null and the caller must fall back.
 */
#include "analysis/fast/CandidateScan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstring>
#include <limits>

namespace fastscore {

namespace {

constexpr double kNone = std::numeric_limits<double>::infinity();

// Eight columns at a time in two chains of four lanes; each lane keeps its best candidate and
// where it lies (the first of equals, or the last one), so nothing is read twice.
template <bool kWeighted, bool kLastWinsTies>
__attribute__((target("avx2"))) LeastCandidate scanAvx2(const CandidateScan& s) {
    const __m256d threshold = _mm256_set1_pd(s.threshold);
    const __m256d limit = _mm256_set1_pd(s.limit);
    const __m256i zero = _mm256_setzero_si256();
    // Less-or-equal lets a later equal replace the kept one, less-than keeps the earlier. Both are
    // ordered comparisons, so a NaN never wins.
    constexpr int kKeep = kLastWinsTies ? _CMP_LE_OQ : _CMP_LT_OQ;
    __m256d best[2] = {_mm256_set1_pd(kNone), _mm256_set1_pd(kNone)};
    // Columns are tracked as doubles so that one mask blends value and position alike; whole
    // numbers stay exact up to 2^53.
    __m256d at[2] = {_mm256_set1_pd(-1.0), _mm256_set1_pd(-1.0)};
    __m256d column[2] = {_mm256_setr_pd(0.0, 1.0, 2.0, 3.0), _mm256_setr_pd(4.0, 5.0, 6.0, 7.0)};
    const __m256d step = _mm256_set1_pd(8.0);
    int64_t t = 0;
    for (; t + 8 <= s.n; t += 8) {
        for (int c = 0; c < 2; ++c) {
            const int64_t u = t + 4 * c;
            const __m256d d = _mm256_loadu_pd(s.d + u);
            // Compared before weighting, since the threshold is for the plain distance.
            const __m256d below = _mm256_cmp_pd(d, threshold, _CMP_LT_OQ);
            __m256d w = d;
            if constexpr (kWeighted) w = _mm256_mul_pd(d, _mm256_loadu_pd(s.weight + u));
            // Reads exactly four flags, with no alignment needed, and widens each to 64 bits to
            // match a double lane. Flags 0, 1, 0, 0 leave lanes 0, 2 and 3 free.
            int32_t bytes;
            std::memcpy(&bytes, s.paired + u, sizeof bytes);
            const __m256i flags = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(bytes));
            const __m256d free = _mm256_castsi256_pd(_mm256_cmpeq_epi64(flags, zero));
            const __m256d ok =
                _mm256_and_pd(_mm256_and_pd(below, free), _mm256_cmp_pd(w, limit, _CMP_LT_OQ));
            const __m256d better = _mm256_and_pd(ok, _mm256_cmp_pd(w, best[c], kKeep));
            best[c] = _mm256_blendv_pd(best[c], w, better);
            at[c] = _mm256_blendv_pd(at[c], column[c], better);
            column[c] = _mm256_add_pd(column[c], step);
        }
    }
    double values[8], where[8];
    _mm256_storeu_pd(values, best[0]);
    _mm256_storeu_pd(values + 4, best[1]);
    _mm256_storeu_pd(where, at[0]);
    _mm256_storeu_pd(where + 4, at[1]);
    LeastCandidate found{kNone, -1};
    for (int lane = 0; lane < 8; ++lane) {
        // A lane still at infinity met no candidate.
        if (!(values[lane] < kNone)) continue;
        const auto column = static_cast<int64_t>(where[lane]);
        // Lane order is not column order: lane 0 sees columns 0, 8, 16 and lane 1 sees 1, 9, 17.
        // If they tie at columns 8 and 1, the first-wins scan must return 1 and the last-wins scan
        // 8.
        if (values[lane] < found.value || (values[lane] == found.value &&
                                           (kLastWinsTies ? column > found.at : column < found.at)))
            found = {values[lane], column};
    }
    // The last columns come after every lane's: a later equal wins only for lastWinsTies.
    for (; t < s.n; ++t) {
        const double w = kWeighted ? s.d[t] * s.weight[t] : s.d[t];
        // The comparisons are negated so that a NaN distance is skipped too.
        if (s.paired[t] != 0 || !(s.d[t] < s.threshold) || !(w < s.limit)) continue;
        if (w < found.value || (kLastWinsTies && w == found.value)) found = {w, t};
    }
    return found;
}

// Turns the two run-time choices into template arguments, so the loop itself does not test them.
// It contains AVX2 instructions and must be called only on a CPU that has them.
__attribute__((target("avx2"))) LeastCandidate scanCandidatesAvx2(const CandidateScan& s) {
    if (s.weight) return s.lastWinsTies ? scanAvx2<true, true>(s) : scanAvx2<true, false>(s);
    return s.lastWinsTies ? scanAvx2<false, true>(s) : scanAvx2<false, false>(s);
}

} // namespace

CandidateScanner candidateScannerAvx2() {
    // Prepares the data that __builtin_cpu_supports reads, in case this runs before the static
    // constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? scanCandidatesAvx2 : nullptr;
}

} // namespace fastscore

#else

namespace fastscore {
// Null makes candidateScanner choose the portable scan.
CandidateScanner candidateScannerAvx2() {
    return nullptr;
}
} // namespace fastscore

#endif
