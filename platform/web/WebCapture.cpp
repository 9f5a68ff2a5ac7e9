#include "platform/web/WebCapture.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>

#include "platform/imgui/PlatformLog.h"

namespace platform {

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(offsetof(WebCapture::Ring, capacity) == 5 * 4);
static_assert(offsetof(WebCapture::Ring, samples) == 64, "the page's script reads the ring here");

WebCapture::WebCapture() : ring_(std::make_unique<Ring>()) {}

WebCapture::~WebCapture() {
    stop();
}

bool WebCapture::start() {
    if (refused_) return false;
    if (open_) return true;
    open_ = true;
    ended_ = false;
    overflowed_ = told_ = false;
    // What an earlier capture left in the ring is not this take's.
    ring_->taken.store(ring_->written.load(std::memory_order_acquire), std::memory_order_release);
    lostAtStart_ = ring_->lost.load(std::memory_order_acquire);
    ring_->state.store(Opening, std::memory_order_release);
    resampler_.reset();
    resamplerRate_ = 0;
    const int asked = EM_ASM_INT(
        {
            if (!window.soundalikeMicrophone) return 0;
            window.soundalikeMicrophone.start(HEAPU8.buffer, $0);
            return 1;
        },
        ring_.get());
    if (!asked) {
        logWarning("The page has no microphone script");
        refused_ = true;
        open_ = false;
        return false;
    }
    return true;
}

void WebCapture::stop() {
    if (!open_) return;
    open_ = false;
    EM_ASM({ window.soundalikeMicrophone&& window.soundalikeMicrophone.stop(); });
}

bool WebCapture::delivering() const {
    return open_ && ring_->state.load(std::memory_order_acquire) == Running;
}

void WebCapture::poll() {
    if (!open_) return;
    const std::int32_t state = ring_->state.load(std::memory_order_acquire);
    if (state == Refused) {
        logWarning("The microphone was refused or is missing");
        refused_ = true;
        stop();
        return;
    }
    // After a loss the worklet writes nothing more of the take: all the ring holds came
    // before the gap.
    const std::uint32_t lost = ring_->lost.load(std::memory_order_acquire);
    const std::uint32_t written = ring_->written.load(std::memory_order_acquire);
    std::uint32_t taken = ring_->taken.load(std::memory_order_relaxed);
    std::uint32_t count = overflowed_ ? 0 : written - taken;
    while (count > 0 && !overflowed_) {
        const std::uint32_t at = taken % kCapacity;
        const std::uint32_t n = std::min(count, kCapacity - at);
        deliver(ring_->samples + at, n);
        taken += n;
        count -= n;
    }
    taken = written;
    if ((lost != lostAtStart_ || overflowed_) && !told_) {
        // The worklet found the ring full (or the game's was): the take keeps what came before
        // the gap and nothing after it.
        logWarning("The microphone's samples were not read in time; the take stops at the gap");
        overflowed_ = told_ = true;
    }
    ring_->taken.store(taken, std::memory_order_release);
    if (state == Ended && !ended_) {
        logInfo("The browser ended the microphone's stream");
        ended_ = true;
    }
}

void WebCapture::deliver(const float* samples, std::size_t n) {
    if (!sink_) return;
    const int rate = ring_->rate.load(std::memory_order_acquire);
    // What the game's ring cannot take is a gap like one in the page's ring: the take keeps
    // what came before it.
    if (rate == kRate || rate <= 0) {
        if (sink_->push(samples, n) < n) overflowed_ = true;
        return;
    }
    if (resamplerRate_ != rate) {
        resampler_.emplace(rate);
        resamplerRate_ = rate;
        if (!resampler_->error().empty())
            logWarning("The microphone's rate cannot be converted: " + resampler_->error());
    }
    converted_.clear();
    if (!resampler_->error().empty() ||
        !resampler_->push(samples, static_cast<long>(n), false, converted_))
        return;
    for (float& v : converted_)
        v = std::clamp(v, -1.f, 1.f);
    if (sink_->push(converted_.data(), converted_.size()) < converted_.size()) overflowed_ = true;
}

} // namespace platform
