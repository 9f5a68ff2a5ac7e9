#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "state/Globals.h"

// The constants of the matching: spreads, thresholds and penalties per round and difficulty.
namespace matching {

// x converted to float, multiplied by the float f, truncated toward zero.
inline int32_t truncScaled(int64_t x, float f) {
    return static_cast<int32_t>(static_cast<float>(x) * f);
}

struct Round {
    int32_t number;
    int spread; // 0, 1 or 2: the narrow, middle or wide spread of the difficulty
    float threshold;
    std::array<float, 3> penalty; // Easy, Medium, Hard
    float distanceMultiplier;
};

inline constexpr std::array<Round, 9> rounds = {{
    {1, 0, 0.75f, {0.1f, 0.1f, 0.1f}, 0.5f},
    {2, 0, 1.0f, {1.0f, 1.5f, 2.0f}, 0.75f},
    {3, 1, 1.0f, {2.0f, 2.0f, 3.0f}, 1.0f},
    {4, 0, 1.25f, {3.0f, 3.0f, 5.0f}, 1.0f},
    {5, 2, 1.0f, {3.0f, 4.0f, 4.0f}, 1.5f},
    {6, 1, 1.5f, {8.0f, 8.0f, 12.0f}, 1.5f},
    {7, 2, 1.25f, {4.0f, 5.0f, 6.0f}, 2.0f},
    {8, 2, 1.5f, {8.0f, 10.0f, 12.0f}, 2.0f},
    {9, 2, 10.0f, {16.0f, 16.0f, 16.0f}, 3.0f},
}};

// Fractions of the original's frame count that give the three spreads; none for a value
// outside the enumeration (then no round runs).
inline const std::array<float, 3>* spreadFractions(Globals::Difficulty d) {
    static constexpr std::array<float, 3> easy = {0.1f, 0.2f, 0.3f};
    static constexpr std::array<float, 3> medium = {0.075f, 0.15f, 0.25f};
    static constexpr std::array<float, 3> hard = {0.05f, 0.1f, 0.2f};
    switch (d) {
    case Globals::Difficulty::Easy:
        return &easy;
    case Globals::Difficulty::Medium:
        return &medium;
    case Globals::Difficulty::Hard:
        return &hard;
    }
    return nullptr;
}

// Extra weight of a candidate's distance from the aligned position.
inline float offsetWeightFactor(Globals::Difficulty d) {
    if (d == Globals::Difficulty::Medium) return 1.5f;
    if (d == Globals::Difficulty::Hard) return 2.0f;
    return 1.0f;
}

inline double unpairedPenalty(Globals::Difficulty d) {
    if (d == Globals::Difficulty::Easy) return 48.0;
    if (d == Globals::Difficulty::Medium) return 56.0;
    return 64.0;
}

inline float tailMultiplier(Globals::Difficulty d) {
    if (d == Globals::Difficulty::Easy) return 2.0f;
    if (d == Globals::Difficulty::Medium) return 4.0f;
    return 8.0f;
}

// The float nearest to 99.999, widened.
inline constexpr double maxScore = static_cast<double>(99.999f);

void reportTooFewSlots(std::size_t slots, int64_t frames);
void reportNoLoudness(int64_t frames);

} // namespace matching
