/*
 * Folds blocks of samples into one 0..1 bar level: feeding can only raise it, and advance lowers
 * it by elapsed time.
 */
#include "platform/imgui/LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
constexpr float kFloorDb = -60.f;
constexpr float kFallPerSecond = 1.5f; // full scale to empty in two thirds of a second
} // namespace

float LevelMeter::levelOfRms(float rms) {
    // The negated test sends NaN to 0 along with silence.
    if (!(rms > 0)) return 0;
    const float db = 20.f * std::log10(rms);
    // An RMS of 0.1 is -20 dB, which gives 40 / 60 = 0.67.
    return std::clamp((db - kFloorDb) / -kFloorDb, 0.f, 1.f);
}

void LevelMeter::feed(const float* samples, std::size_t n) {
    if (n == 0) return;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += double(samples[i]) * samples[i];
    feedRms(static_cast<float>(std::sqrt(sum / n)));
}

void LevelMeter::feedRms(float rms) {
    level_ = std::max(level_, levelOfRms(rms));
}

void LevelMeter::advance(float seconds) {
    level_ = std::max(0.f, level_ - kFallPerSecond * std::max(0.f, seconds));
}

} // namespace platform
