#pragma once
#include <cstdint>

namespace engine {

// The one uniform random source of the game; tests seed it.
class Random {
  public:
    static void seed(std::uint64_t n);
    static int range(int lo, int hiExclusive); // lo when the range is empty
    static float range(float lo, float hiInclusive);
    static float value(); // [0, 1]
};

} // namespace engine
