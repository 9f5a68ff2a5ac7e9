#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Microphone.h"
#include "engine/Resampler.h"

namespace platform {

// The browser's microphone through a capture path of our own (the page's microphone.js and
// microphone-worklet.js): getUserMedia with the browser's voice-call processing off, and an
// AudioWorklet that copies every 128-frame block, in order, into a ring in the program's
// shared memory. Once a frame the game moves what arrived into the engine's microphone ring,
// converted to 44.1 kHz when the browser captures at another rate.
//
// The ring holds about three seconds, so a page that stalls for a while loses nothing. A take
// that outruns it anyway is not spliced: what came after the gap is left out and `overflowed()`
// reads true until the next capture. A microphone the browser takes away (the page hidden, a
// call, a device unplugged) ends the capture: `ended()` reads true.
class WebCapture {
  public:
    static constexpr int kRate = 44100;
    static constexpr std::uint32_t kCapacity = 1u << 17; // frames, a power of two

    // Shared with the page's script and the worklet, which see it as 32-bit words.
    struct Ring {
        std::atomic<std::uint32_t> written{0}; // frames the worklet put in, ever
        std::atomic<std::uint32_t> taken{0};   // frames the game took out, ever
        std::atomic<std::uint32_t> lost{0};    // frames the worklet found no room for
        std::atomic<std::int32_t> state{0};    // a State, set by the page
        std::atomic<std::int32_t> rate{0};     // the capture's sample rate, set by the page
        std::uint32_t capacity = kCapacity;
        std::uint32_t reserved[10] = {};
        float samples[kCapacity] = {};
    };
    enum State : std::int32_t { Idle = 0, Opening = 1, Running = 2, Refused = 3, Ended = 4 };

    WebCapture();
    ~WebCapture();
    WebCapture(const WebCapture&) = delete;
    WebCapture& operator=(const WebCapture&) = delete;

    bool start(); // asks the page for the microphone; false once it was refused
    void stop();
    bool open() const { return open_; }
    bool delivering() const; // samples are arriving
    bool refused() const { return refused_; }
    bool ended() const { return ended_; }
    bool overflowed() const { return overflowed_; }
    void setSink(engine::RingBufferCaptureSource* sink) { sink_ = sink; }
    // Moves what the worklet delivered since the last call into the sink.
    void poll();

  private:
    void deliver(const float* samples, std::size_t n);

    std::unique_ptr<Ring> ring_;
    engine::RingBufferCaptureSource* sink_ = nullptr;
    std::optional<engine::Resampler> resampler_;
    int resamplerRate_ = 0;
    std::vector<float> converted_;
    std::uint32_t lostAtStart_ = 0;
    bool open_ = false, refused_ = false, ended_ = false, overflowed_ = false;
};

} // namespace platform
