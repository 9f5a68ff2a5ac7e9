#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/FrameSpectrum.h"

using analysis::FrameKernels;

namespace {

// Values of every kind the extraction meets: ordinary ones, zeros of both signs, subnormal
// ones, and a few infinite and not-a-number ones.
template <class T> std::vector<T> values(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<T> u(-2, 2);
    std::vector<T> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        switch (rng() % 16) {
        case 0:
            v[i] = T(-0.0);
            break;
        case 1:
            v[i] = T(0);
            break;
        case 2:
            v[i] = std::numeric_limits<T>::denorm_min() * T(rng() % 5);
            break;
        default:
            v[i] = u(rng);
        }
    }
    if (n > 7) v[n / 3] = std::numeric_limits<T>::infinity();
    if (n > 7) v[n / 2] = std::numeric_limits<T>::quiet_NaN();
    return v;
}

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    // Empty vectors may hold no buffer at all, and memcmp must not see a null pointer.
    if (a.size() != b.size()) return false;
    return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Runs one kernel call of both versions into output buffers filled alike beforehand.
template <class Call>
void expectSame(const FrameKernels& plain, const FrameKernels& fast, std::size_t outSize,
                const Call& call, const std::string& what) {
    std::vector<double> a(outSize, 7.0), b(outSize, 7.0);
    call(plain, a);
    call(fast, b);
    EXPECT_TRUE(sameBits(a, b)) << what;
}

} // namespace

// The extraction takes whichever version the processor runs; each must give the portable
// version's bits for every value, including the tails of lengths that are no multiple of the
// vector width.
TEST(FrameKernels, TheProcessorsVersionGivesThePortableBits) {
    const FrameKernels* fast = analysis::avx2FrameKernels();
    if (!fast) GTEST_SKIP() << "this processor runs the portable version only";
    const FrameKernels& plain = analysis::portableFrameKernels();
    for (const std::size_t bins : {0u, 1u, 3u, 4u, 5u, 8u, 13u, 256u}) {
        const std::size_t n = 4 * bins;
        const std::vector<float> x = values<float>(2 * n + 3, 1 + static_cast<unsigned>(bins));
        const std::vector<double> window = values<double>(n + 2, 2);
        const std::vector<double> spectrum = values<double>(2 * bins + 2, 3);
        const std::string at = "bins " + std::to_string(bins);
        for (const bool single : {true, false}) {
            const std::string how = at + (single ? " single channel" : " mixed");
            for (const std::size_t length : {n, n + 1, n + 2})
                expectSame(
                    plain, *fast, length,
                    [&](const FrameKernels& k, std::vector<double>& in) {
                        k.applyWindow(x.data() + 1, single, window.data(), in.data(), length);
                    },
                    "window of " + std::to_string(length) + ", " + how);
            expectSame(
                plain, *fast, bins + n,
                [&](const FrameKernels& k, std::vector<double>& out) {
                    k.magnitudesThenWindow(spectrum.data(), bins, 0.03, 1.7, out.data(),
                                           x.data() + 3, single, window.data(), out.data() + bins);
                },
                "magnitudes then window, " + how);
        }
        expectSame(
            plain, *fast, bins,
            [&](const FrameKernels& k, std::vector<double>& mags) {
                k.magnitudes(spectrum.data(), bins, 0.03, 1.7, mags.data());
            },
            "magnitudes, " + at);

        const std::size_t stride = bins + 3;
        const std::vector<double> rows = values<double>(13 * stride, 4);
        for (std::size_t count = 1; count <= 13; ++count)
            expectSame(
                plain, *fast, count,
                [&](const FrameKernels& k, std::vector<double>& sums) {
                    k.rowSums(rows.data(), stride, count, bins, sums.data());
                },
                "sums of " + std::to_string(count) + " rows, " + at);
        for (const double sum : {0.0, 3.25, 1e-300, std::numeric_limits<double>::quiet_NaN()})
            expectSame(
                plain, *fast, bins,
                [&](const FrameKernels& k, std::vector<double>& out) {
                    k.normalise(rows.data() + 1, bins, sum, out.data());
                },
                "normalised by " + std::to_string(sum) + ", " + at);
    }
}
