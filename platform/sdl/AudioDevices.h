#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Microphone.h"
#include "engine/RingBuffer.h"

union SDL_Event;

namespace platform {

// The speakers and the microphone through SDL. The device callbacks run on SDL's audio thread:
// they only copy samples to or from single-producer single-consumer rings, never lock and never
// allocate. The main thread fills the output ring from the game's mixer once per frame; the
// capture callback pushes into the engine's microphone ring, which the engine drains.
class AudioDevices {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kOutputChannels = 2;

    // SDL's audio subsystem must be initialised.
    AudioDevices();
    ~AudioDevices();
    AudioDevices(const AudioDevices&) = delete;
    AudioDevices& operator=(const AudioDevices&) = delete;

    static std::vector<std::string> deviceNames(bool capture);

    // --- speakers --------------------------------------------------------------
    // Opens the default output device; without one the game runs silent (logged once).
    bool openOutput();
    bool hasOutput() const { return output_ != 0; }
    // Renders interleaved stereo frames into `out` (zeroed beforehand).
    using Render = std::function<void(float* out, int frames)>;
    // Keeps about `aheadSeconds` of sound queued for the device.
    void pumpOutput(const Render& render, float aheadSeconds = 0.06f);

    // --- microphone --------------------------------------------------------------
    // Opens the named microphone ("" = the system's default), mono at 44.1 kHz; false when
    // there is none.
    bool startCapture(const std::string& device);
    void stopCapture();
    bool capturing() const { return capture_ != 0; }
    // Where the captured samples go (the engine's microphone ring); set before a capture.
    void setCaptureSink(engine::RingBufferCaptureSource* sink) { sink_ = sink; }

    // --- devices plugged in or removed --------------------------------------------
    // Returns true when the event was an audio device event.
    bool handleEvent(const SDL_Event& e);
    // Called after a device came or went (names may have changed).
    std::function<void()> onDevicesChanged;

  private:
    static void outputCallback(void* self, uint8_t* stream, int len);
    static void captureCallback(void* self, uint8_t* stream, int len);
    void closeOutput();

    uint32_t output_ = 0;
    uint32_t capture_ = 0;
    bool reportedNoOutput_ = false;
    engine::SpscRingBuffer<float> outRing_;
    engine::RingBufferCaptureSource* sink_ = nullptr;
    std::vector<float> scratch_;
};

} // namespace platform
