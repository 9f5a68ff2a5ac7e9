#pragma once
#include "engine/Microphone.h"
#include "platform/web/WebCapture.h"
#include "platform/web/WebSpeaker.h"

namespace platform {

// The speakers and the microphone of the browser, both through paths of our own: WebSpeaker
// out, WebCapture in. Everything here runs on the page's main thread, once per frame: the
// game's mix is written ahead of what the speakers play, and the capture's new samples are
// pushed into the engine's microphone ring.
//
// The browser asks the player for the microphone on the first capture, not at start-up. A
// refused or missing microphone is noticed on the next poll: the capture ends, `refused()`
// reads true and the game shows its "no microphone" notice from then on.
class WebAudio {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kOutputChannels = 2;

    // --- speakers ----------------------------------------------------------------
    bool openOutput() { return speaker_.open(); }
    // Mixes the game's sound for the speakers.
    void pumpOutput() { speaker_.pump(); }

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
    WebSpeaker speaker_;
    WebCapture capture_;
};

} // namespace platform
