/*
 * Plays the game's sound and records the microphone through SDL, with rings between the main
 * thread and SDL's audio thread. pumpOutput tops up outRing_ and outputCallback empties it;
 * captureCallback passes recorded samples to sink_. A device id of 0 means closed, and the open
 * and close methods go by it. handleEvent keeps the ids true as devices come and go.
 */
#include "platform/sdl/AudioDevices.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/imgui/PlatformLog.h"

namespace platform {
namespace {

// The buffer is counted in frames: 1024 at 44100 Hz is about 23 ms of sound per callback.
SDL_AudioSpec floatSpec(int channels, SDL_AudioCallback callback, void* self) {
    SDL_AudioSpec s{};
    s.freq = AudioDevices::kRate;
    s.format = AUDIO_F32SYS;
    s.channels = static_cast<Uint8>(channels);
    s.samples = 1024;
    s.callback = callback;
    s.userdata = self;
    return s;
}

} // namespace

AudioDevices::AudioDevices()
    // Half a second: far more than a frame's worth.
    : outRing_(kRate * kOutputChannels / 2) {}

// Both devices are closed before the members go, since the callbacks use them until SDL has closed
// the device.
AudioDevices::~AudioDevices() {
    stopCapture();
    closeOutput();
}

std::vector<std::string> AudioDevices::deviceNames(bool capture) {
    std::vector<std::string> names;
    // SDL returns -1 when it cannot list the devices; the loop then does not run and the list is
    // empty.
    const int n = SDL_GetNumAudioDevices(capture ? 1 : 0);
    for (int i = 0; i < n; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0)) names.emplace_back(name);
    return names;
}

bool AudioDevices::openOutput() {
    if (output_) return true;
    const SDL_AudioSpec want = floatSpec(kOutputChannels, &AudioDevices::outputCallback, this);
    SDL_AudioSpec have{};
    // The last 0 allows no change of format, so SDL converts where the hardware differs and the
    // callbacks can count on float samples at kRate.
    output_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!output_) {
        if (!reportedNoOutput_)
            logWarning(std::string("No audio output device; the game runs silent: ") +
                       SDL_GetError());
        reportedNoOutput_ = true;
        return false;
    }
    // A success re-arms the warning, so a later loss of the output is logged again.
    reportedNoOutput_ = false;
    // SDL opens devices paused; the callback starts only with this.
    SDL_PauseAudioDevice(output_, 0);
    return true;
}

void AudioDevices::closeOutput() {
    if (!output_) return;
    SDL_CloseAudioDevice(output_);
    output_ = 0;
    // Emptied only after the close, when the callback no longer reads the ring, so old sound is
    // not played on the next device.
    outRing_.discard();
}

void AudioDevices::pumpOutput(const Render& render, float aheadSeconds) {
    // Truncated to whole frames before the channels are counted, so left and right never swap.
    // 0.06 s is 2646 frames or 5292 samples; with 4292 still queued, 500 frames are rendered.
    const std::size_t target = std::min(
        outRing_.capacity(), static_cast<std::size_t>(aheadSeconds * kRate) * kOutputChannels);
    const std::size_t queued = outRing_.size();
    if (!output_ || queued >= target) return;
    const int frames = static_cast<int>((target - queued) / kOutputChannels);
    scratch_.assign(static_cast<std::size_t>(frames) * kOutputChannels, 0.f);
    render(scratch_.data(), frames);
    // The callback may have drained the ring meanwhile, but that only adds room, so the samples
    // still fit.
    outRing_.push(scratch_.data(), scratch_.size());
}

void AudioDevices::outputCallback(void* self, uint8_t* stream, int len) {
    auto& me = *static_cast<AudioDevices*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // SDL gives the length in bytes: 8192 bytes are 2048 floats, or 1024 stereo frames.
    const std::size_t n = static_cast<std::size_t>(len) / sizeof(float);
    const std::size_t got = me.outRing_.pop(out, n);
    std::fill(out + got, out + n, 0.f); // an empty ring plays silence, never old samples
}

bool AudioDevices::startCapture(const std::string& device) {
    // Closes any running capture first, or its device id would be overwritten and the device left
    // open.
    stopCapture();
    const SDL_AudioSpec want = floatSpec(1, &AudioDevices::captureCallback, this);
    SDL_AudioSpec have{};
    const char* name = device.empty() ? nullptr : device.c_str();
    capture_ = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
    // Falls back to the default only when a named device failed; with no name the default has
    // already been tried.
    if (!capture_ && name) {
        logWarning("Microphone \"" + device + "\" unavailable, using the default");
        capture_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    }
    if (!capture_) {
        logWarning(std::string("No microphone: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(capture_, 0);
    return true;
}

void AudioDevices::stopCapture() {
    if (!capture_) return;
    SDL_CloseAudioDevice(capture_);
    capture_ = 0;
}

void AudioDevices::captureCallback(void* self, uint8_t* stream, int len) {
    auto& me = *static_cast<AudioDevices*>(self);
    const auto* samples = reinterpret_cast<const float*>(stream);
    const std::size_t n = static_cast<std::size_t>(len) / sizeof(float);
    // Without a sink the samples are dropped.
    if (me.sink_) me.sink_->push(samples, n);
}

bool AudioDevices::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_AUDIODEVICEADDED) {
        if (!e.adevice.iscapture && !output_)
            openOutput(); // speakers plugged in after a silent start
    } else if (e.type == SDL_AUDIODEVICEREMOVED) {
        // On removal `which` is the id of an opened device, so it can be compared with ours; on
        // arrival it is only an index, hence no comparison above.
        if (!e.adevice.iscapture && e.adevice.which == output_) {
            logWarning("Audio output device removed; trying the default one");
            // The close has to come first, as openOutput returns at once while output_ is set.
            closeOutput();
            openOutput();
        } else if (e.adevice.iscapture && e.adevice.which == capture_) {
            logWarning("Microphone removed during a capture");
            stopCapture(); // the take goes on with silence
        }
    } else {
        return false;
    }
    // Runs after the reopening or stopping, so the listener sees the new state, and also for
    // devices not in use here.
    if (onDevicesChanged) onDevicesChanged();
    return true;
}

} // namespace platform
