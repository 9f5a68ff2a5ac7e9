#pragma once
#include <functional>
#include <vector>

#include "engine/Microphone.h"

namespace platform {

// The speakers and the microphone of the browser, through emscripten's OpenAL (Web Audio out,
// getUserMedia in). Everything here runs on the page's main thread, once per frame: the output
// is a queue of short buffers topped up from the game's mixer, and the capture is polled and
// its samples pushed into the engine's microphone ring.
//
// The browser asks the player for the microphone on the first capture, not at start-up. A
// refused or missing microphone is noticed on the next poll: the capture ends, `refused()`
// reads true and the game shows its "no microphone" notice from then on.
class WebAudio {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kOutputChannels = 2;

    WebAudio() = default;
    ~WebAudio();
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    // --- speakers ----------------------------------------------------------------
    bool openOutput();
    bool hasOutput() const { return source_ != 0; }
    using Render = std::function<void(float* out, int frames)>; // interleaved stereo
    // Keeps about `aheadSeconds` of sound queued.
    void pumpOutput(const Render& render, float aheadSeconds = 0.1f);

    // --- microphone --------------------------------------------------------------
    bool startCapture();
    void stopCapture();
    bool capturing() const { return capture_ != nullptr; }
    bool refused() const { return refused_; }
    void setCaptureSink(engine::RingBufferCaptureSource* sink) { sink_ = sink; }
    // Moves what the microphone delivered since the last call into the sink.
    void pollCapture();

  private:
    void fill(unsigned buffer, const Render& render);

    void* device_ = nullptr;
    void* context_ = nullptr;
    unsigned source_ = 0;
    std::vector<unsigned> buffers_;
    std::vector<unsigned> free_; // buffers not queued
    std::vector<float> mix_;
    std::vector<short> pcm_;
    void* capture_ = nullptr;
    bool refused_ = false;
    engine::RingBufferCaptureSource* sink_ = nullptr;
    std::vector<float> captured_;
};

} // namespace platform
