/*
 * Finds the smallest eligible weighted distance in a stretch of columns and where it lies, and
 * picks the scanner to use. The portable scan first reduces the stretch to its least value, then
 * reads it again in the requested tie order until it meets that value. The AVX2 scanner is
 * preferred when there is one.
 */
#include "analysis/fast/CandidateScan.h"

#include <limits>

namespace fastscore {

namespace {
// Stands for a column that does not qualify: it is above every real candidate, so taking minima
// ignores it.
constexpr double kNone = std::numeric_limits<double>::infinity();

// The threshold applies to the plain distance, the limit to the weighted one. With d = 0.9, weight
// 2, threshold 1 and limit 1.5, the column passes the threshold but fails the limit with w = 1.8.
double candidate(const CandidateScan& s, int64_t t) {
    const double w = s.weight ? s.d[t] * s.weight[t] : s.d[t];
    return s.paired[t] == 0 && s.d[t] < s.threshold && w < s.limit ? w : kNone;
}
} // namespace

// Two lanes at a time in two chains for the smallest candidate (GCC/Clang vector extensions:
// SSE2 on x86-64, NEON on ARM), then one more pass for where it lies.
LeastCandidate scanCandidatesPortable(const CandidateScan& s) {
    typedef double V2 __attribute__((vector_size(16)));
    typedef int64_t I2 __attribute__((vector_size(16)));
    const V2 threshold = {s.threshold, s.threshold};
    const V2 limit = {s.limit, s.limit};
    const V2 none = {kNone, kNone};
    auto two = [&](int64_t t) {
        V2 w = {s.d[t], s.d[t + 1]};
        // Must be taken before the weights are multiplied in, because the threshold is for the
        // plain distance.
        const I2 below = w < threshold;
        if (s.weight) w *= V2{s.weight[t], s.weight[t + 1]};
        // A free column gives 1, negated to -1: all bits set, the same form as the masks of the
        // vector comparisons.
        const I2 free = {-static_cast<int64_t>(s.paired[t] == 0),
                         -static_cast<int64_t>(s.paired[t + 1] == 0)};
        const I2 ok = free & below & (w < limit);
        // Bitwise choice per lane: w where the mask is set, infinity elsewhere.
        return reinterpret_cast<V2>((reinterpret_cast<I2>(w) & ok) |
                                    (reinterpret_cast<I2>(none) & ~ok));
    };
    auto smaller = [](V2 a, V2 b) {
        const I2 less = a < b;
        return reinterpret_cast<V2>((reinterpret_cast<I2>(a) & less) |
                                    (reinterpret_cast<I2>(b) & ~less));
    };
    V2 low = none, high = none;
    int64_t t = 0;
    // With n = 10 this covers columns 0 to 7 and leaves 8 and 9 to the scalar loop.
    for (; t + 4 <= s.n; t += 4) {
        low = smaller(two(t), low);
        high = smaller(two(t + 2), high);
    }
    const V2 both = smaller(low, high);
    double least = both[0] < both[1] ? both[0] : both[1];
    for (; t < s.n; ++t) {
        const double c = candidate(s, t);
        if (c < least) least = c;
    }
    if (!(least < kNone)) return {kNone, -1};
    for (int64_t k = 0; k < s.n; ++k) {
        const int64_t u = s.lastWinsTies ? s.n - 1 - k : k;
        // Exact equality finds the column because candidate() forms the same single product as the
        // lanes did.
        if (candidate(s, u) == least) return {least, u};
    }
    return {kNone, -1};
}

CandidateScanner candidateScanner() {
    static const CandidateScanner chosen = [] {
        const CandidateScanner avx2 = candidateScannerAvx2();
        return avx2 ? avx2 : scanCandidatesPortable;
    }();
    return chosen;
}

} // namespace fastscore
