/*
 * Draws numbers from one generator, seeded from the system's random device at first use; a mutex
 * guards each draw and reseeding.
 */
#include "engine/Random.h"

#include <cmath>
#include <mutex>
#include <random>

namespace engine {

namespace {
std::mutex g_mutex;
std::mt19937_64& gen() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}
} // namespace

void Random::seed(std::uint64_t n) {
    std::lock_guard lock(g_mutex);
    gen().seed(n);
}

int Random::range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    std::lock_guard lock(g_mutex);
    // Both bounds are included here: range(0, 3) draws 0, 1 or 2.
    return std::uniform_int_distribution<int>(lo, hiExclusive - 1)(gen());
}

float Random::range(float lo, float hiInclusive) {
    if (hiInclusive <= lo) return lo;
    std::lock_guard lock(g_mutex);
    // The distribution leaves out its upper bound, so the next float above is passed.
    return std::uniform_real_distribution<float>(lo, std::nextafter(hiInclusive, hiInclusive + 1))(
        gen());
}

float Random::value() {
    return range(0.f, 1.f);
}

} // namespace engine
