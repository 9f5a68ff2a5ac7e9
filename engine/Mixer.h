#pragma once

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
    // The same, as of the game time `at` (a moment already mixed past, to bring the voices
    // up to what the device played meanwhile): a voice that began after it is left out.
    static void render(float* out, int frames, int channels, int rate, double at);
    // As render(), but every voice stays where it was: a look ahead, for a device that may
    // have to play on while the main thread is held up, which the next render() replaces.
    static void preview(float* out, int frames, int channels, int rate);

    static void setMasterVolume(float v);
    static float masterVolume();
    // The output device's sample rate (44100 until the window says otherwise).
    static void setOutputSampleRate(int hz);
    static int outputSampleRate();
};

} // namespace engine
