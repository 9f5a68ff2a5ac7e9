#pragma once
#include <functional>
#include <vector>

#include "engine/Microphone.h"
#include "platform/web/WebCapture.h"

namespace platform {

// The speakers and the microphone of the browser: emscripten's OpenAL (Web Audio) out, our own
// capture path in (WebCapture). Everything here runs on the page's main thread, once per
// frame: the output is a queue of short buffers topped up from the game's mixer, and the
// capture's new samples are pushed into the engine's microphone ring.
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
    bool startCapture() { return capture_.start(); }
    void stopCapture() { capture_.stop(); }
    bool capturing() const { return capture_.delivering(); }
    bool refused() const { return capture_.refused(); }
    void setCaptureSink(engine::RingBufferCaptureSource* sink) { capture_.setSink(sink); }
    // Moves what the microphone delivered since the last call into the sink.
    void pollCapture() { capture_.poll(); }
    const WebCapture& capture() const { return capture_; }

  private:
    void fill(unsigned buffer, const Render& render);

    void* device_ = nullptr;
    void* context_ = nullptr;
    unsigned source_ = 0;
    std::vector<unsigned> buffers_;
    std::vector<unsigned> free_; // buffers not queued
    std::vector<float> mix_;
    std::vector<short> pcm_;
    WebCapture capture_;
};

} // namespace platform
