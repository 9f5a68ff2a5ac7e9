/*
 * Plays the game's mix through OpenAL by streaming small 16-bit stereo buffers on one source.
 * After openOutput succeeds, repeated pumpOutput calls take back played buffers, have the render
 * callback fill free ones and queue them. Each buffer is either in free_ or queued on the source.
 */
#include "platform/web/WebAudio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/PlatformLog.h"

namespace platform {
namespace {
constexpr int kBufferFrames = 1024; // 23 ms at 44.1 kHz
} // namespace

WebAudio::~WebAudio() {
    // OpenAL refuses to delete a buffer still attached to a source, so the source goes first,
    // while its context is still current.
    if (source_) {
        alSourceStop(source_);
        alDeleteSources(1, &source_);
        alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    }
    if (context_) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(static_cast<ALCcontext*>(context_));
    }
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

bool WebAudio::openOutput() {
    auto* device = alcOpenDevice(nullptr);
    if (!device) {
        logWarning("No audio output in this browser; the game runs silent");
        return false;
    }
    device_ = device;
    const ALCint attributes[] = {ALC_FREQUENCY, kRate, 0};
    auto* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        logWarning("The browser's audio could not start; the game runs silent");
        return false;
    }
    context_ = context;
    alGenSources(1, &source_);
    buffers_.resize(8);
    alGenBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    // All eight buffers start free; nothing sounds until the first pumpOutput.
    free_ = buffers_;
    return alGetError() == AL_NO_ERROR;
}

void WebAudio::fill(unsigned buffer, const Render& render) {
    // Zeroed each time, so frames the callback leaves untouched are silent.
    mix_.assign(static_cast<std::size_t>(kBufferFrames) * kOutputChannels, 0.f);
    render(mix_.data(), kBufferFrames);
    pcm_.resize(mix_.size());
    for (std::size_t i = 0; i < mix_.size(); ++i) {
        // NaN and infinity become silence, since clamp would pass NaN on to the integer
        // conversion.
        const float v = std::isfinite(mix_[i]) ? std::clamp(mix_[i], -1.f, 1.f) : 0.f;
        pcm_[i] = static_cast<short>(std::lrint(v * 32767.f));
    }
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm_.data(),
                 static_cast<ALsizei>(pcm_.size() * sizeof(short)), kRate);
    alSourceQueueBuffers(source_, 1, &buffer);
}

void WebAudio::pumpOutput(const Render& render, float aheadSeconds) {
    if (!source_) return;
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source_, 1, &done);
        free_.push_back(done);
    }
    // Rounded up to whole buffers, from 2 to 8: 0.1 s gives 4410 / 1024 = 4.3, so 5.
    const std::size_t wanted = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::ceil(aheadSeconds * kRate / kBufferFrames)), 2,
        buffers_.size());
    // Buffers not in free_ are the ones still queued.
    while (!free_.empty() && buffers_.size() - free_.size() < wanted) {
        fill(free_.back(), render);
        free_.pop_back();
    }
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(source_); // first start, or after running dry
}

} // namespace platform
