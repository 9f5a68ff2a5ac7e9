#pragma once
#include <cstdint>

namespace engine {

// Mixes what the scene's audio players are playing, for the window's output device.
// Call render() on the main thread (once per frame, with the frames the device will need) and
// hand the result to the device thread, e.g. through a ring buffer.
class Mixer {
  public:
    // Writes frames * channels interleaved values at `rate` Hz into out (cleared first):
    // every sounding voice of every enabled AudioSource in the shown scene, times its volume
    // and masterVolume, clamped to [-1, 1]. Voices resume where the previous render left off,
    // and re-align with the game clock when they drift by more than 0.1 s.
    static void render(float* out, int frames, int channels, int rate);
    // For a device that may have to play on while the main thread is held up: a look ahead
    // past what render() mixed, and the voices brought up to what the device played of it.
    //
    // preview() mixes on from where render() left each voice, which stays there; each later
    // extendPreview() mixes on from where the look ahead got to. catchUp() moves each voice on
    // from where render() left it, as the look ahead did (a voice that began after the game
    // time `since`, which the look ahead did not hold, is left out). voicesKey() changes
    // whenever what the voices will play changes: a voice starts, ends or changes volume, or
    // the game clock moves one: a look ahead mixed under another key is stale.
    static void preview(float* out, int frames, int channels, int rate);
    static void extendPreview(float* out, int frames, int channels, int rate);
    static void catchUp(float* out, int frames, int channels, int rate, double since);
    static std::uint64_t voicesKey();

    static void setMasterVolume(float v);
    static float masterVolume();
    // The output device's sample rate (44100 until the window says otherwise).
    static void setOutputSampleRate(int hz);
    static int outputSampleRate();
};

} // namespace engine
