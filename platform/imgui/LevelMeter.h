#pragma once
#include <cstddef>

namespace platform {

// The live input level shown while a microphone captures: the loudest recent block's RMS on a
// decibel scale mapped to 0..1 (-60 dB is empty, 0 dB full); it falls back at a steady rate so
// that the bar does not flicker between blocks.
class LevelMeter {
  public:
    void feed(const float* samples, std::size_t n);
    void feedRms(float rms);
    void advance(float seconds); // let the bar fall
    void reset() { level_ = 0; }
    float level() const { return level_; }

    static float levelOfRms(float rms);

  private:
    float level_ = 0;
};

} // namespace platform
