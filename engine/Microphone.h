#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/RingBuffer.h"

namespace engine {

// Where captured samples come from. Mono float samples; read() is called on the main thread.
class CaptureSource {
  public:
    virtual ~CaptureSource() = default;
    virtual std::vector<std::string> devices() const = 0;
    // Begins capturing at `frequency` Hz from `device` ("" = the default); false if impossible.
    virtual bool open(const std::string& device, int frequency) = 0;
    virtual void close() = 0;
    // Moves up to maxFrames captured samples into out; returns how many. maxFrames is what the
    // game clock says is due since the last call; a live device may deliver fewer.
    virtual std::size_t read(float* out, std::size_t maxFrames) = 0;
    // Samples a live device has already delivered: the engine takes them all even when the
    // game clock is behind (a stalled frame), so the capture never lags behind the device.
    virtual std::size_t available() const { return 0; }
};

// For tests: queued samples are delivered at the capture rate as the game clock advances,
// then silence.
class ScriptedMicrophone : public CaptureSource {
  public:
    explicit ScriptedMicrophone(std::vector<std::string> deviceNames = {"Scripted microphone"})
        : names_(std::move(deviceNames)) {}
    void feed(const std::vector<float>& samples);
    void setAvailable(bool on) { available_ = on; } // false: no device at all
    std::size_t queued() const { return queue_.size() - readPos_; }
    bool isOpen() const { return open_; }
    int openedFrequency() const { return frequency_; }

    std::vector<std::string> devices() const override;
    bool open(const std::string& device, int frequency) override;
    void close() override { open_ = false; }
    std::size_t read(float* out, std::size_t maxFrames) override;

  private:
    std::vector<std::string> names_;
    std::vector<float> queue_;
    std::size_t readPos_ = 0;
    bool available_ = true, open_ = false;
    int frequency_ = 0;
};

// For a live device: its audio thread push()es, the main thread drains through read().
// Single producer, single consumer, lock-free. open/close call the hooks the window supplies.
class RingBufferCaptureSource : public CaptureSource {
  public:
    struct Hooks {
        std::function<std::vector<std::string>()> devices;
        std::function<bool(const std::string& device, int frequency)> open;
        std::function<void()> close;
    };
    explicit RingBufferCaptureSource(Hooks hooks, std::size_t capacity = 1 << 18);

    // Device thread: appends samples; drops what does not fit. Returns how many were taken.
    std::size_t push(const float* samples, std::size_t n);

    std::vector<std::string> devices() const override;
    bool open(const std::string& device, int frequency) override;
    void close() override;
    std::size_t read(float* out, std::size_t maxFrames) override;
    std::size_t available() const override { return ring_.size(); }

  private:
    Hooks hooks_;
    SpscRingBuffer<float> ring_;
};

// Microphone capture into a clip, as the game asks for it. Main thread.
class Microphone {
  public:
    // A clip of lengthSec * frequency frames of silence (one channel), filled as samples
    // arrive; nullptr when there is no device (or the device cannot open). With loop the
    // writing wraps round, otherwise the capture ends when the clip is full. A capture already
    // running on the device is ended first.
    static std::shared_ptr<AudioClip> Start(const std::string& deviceName, bool loop, int lengthSec,
                                            int frequency);
    static void End(const std::string& deviceName);
    static bool IsRecording(const std::string& deviceName);
    static int GetPosition(const std::string& deviceName); // frames written so far (wrapped)
    static std::vector<std::string> devices();
    // The device a capture asked for "" uses (empty: the source's first device).
    static void setPreferredDevice(const std::string& name);
    static std::string preferredDevice();
    // Root mean square of the samples captured in the last frame (0 when not capturing),
    // for a live input-level meter.
    static float currentLevel();

    // The capture source (nullptr: no microphone). Tests install a ScriptedMicrophone.
    static void setSource(std::shared_ptr<CaptureSource> s);
    static std::shared_ptr<CaptureSource> source();
    // Moves the samples due after dt seconds into the capture clip (the Engine calls it).
    static void pump(double dt);
};

} // namespace engine
