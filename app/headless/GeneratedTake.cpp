/*
 * Computes a sine or a run of pseudo-random samples and fades both ends, using no outside state,
 * so equal arguments give equal takes. A negative duration gives an empty take.
 */
#include "app/headless/GeneratedTake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace headless {

namespace {

// 20 ms fades in and out.
void fade(std::vector<float>& take, int rate) {
    // At 48000 Hz this is 960 samples; a take under 40 ms fades over half its length, so the two
    // ramps never overlap.
    const std::size_t n = std::min(take.size() / 2, static_cast<std::size_t>(rate / 50));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        take[i] *= g;
        take[take.size() - 1 - i] *= g;
    }
}

std::size_t lengthOf(double seconds, int rate) {
    return static_cast<std::size_t>(std::max(0.0, seconds) * rate);
}

} // namespace

std::vector<float> toneTake(double hz, double seconds, int rate) {
    std::vector<float> take(lengthOf(seconds, rate));
    const double step = 2 * std::numbers::pi * hz / rate;
    for (std::size_t i = 0; i < take.size(); ++i)
        take[i] = static_cast<float>(0.5 * std::sin(step * static_cast<double>(i)));
    fade(take, rate);
    return take;
}

std::vector<float> noiseTake(double seconds, int rate) {
    std::vector<float> take(lengthOf(seconds, rate));
    std::uint32_t x = 2463534242u; // xorshift32
    for (auto& s : take) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // x is never zero here, so the quotient lies between 0 and 2 and the sample within -0.3 to
        // 0.3.
        s = 0.3f * (static_cast<float>(x) / 2147483648.0f - 1.0f);
    }
    fade(take, rate);
    return take;
}

} // namespace headless
