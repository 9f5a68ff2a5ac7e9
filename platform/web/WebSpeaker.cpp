#include "platform/web/WebSpeaker.h"

#include <emscripten.h>

#include <algorithm>
#include <cstddef>

#include "engine/Engine.h"
#include "engine/Mixer.h"
#include "platform/imgui/PlatformLog.h"

namespace platform {
namespace {
// Signed distance from a to b on the ring's counters, which wrap.
std::int32_t ahead(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(b - a);
}
} // namespace

static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(offsetof(WebSpeaker::Ring, capacity) == 5 * 4);
static_assert(offsetof(WebSpeaker::Ring, samples) == 64, "the page's script reads the ring here");

WebSpeaker::WebSpeaker() : ring_(std::make_unique<Ring>()) {}

bool WebSpeaker::open() {
    const int asked = EM_ASM_INT(
        {
            if (!window.soundalikeSpeaker) return 0;
            window.soundalikeSpeaker.start(HEAPU8.buffer, $0);
            return 1;
        },
        ring_.get());
    if (!asked) logWarning("No audio output in this browser; the game runs silent");
    return asked != 0;
}

void WebSpeaker::write(std::uint32_t at, const float* frames, std::uint32_t n) {
    for (std::uint32_t done = 0; done < n;) {
        const std::uint32_t slot = (at + done) % kCapacity;
        const std::uint32_t run = std::min(n - done, kCapacity - slot);
        std::copy(frames + std::size_t(done) * kChannels,
                  frames + std::size_t(done + run) * kChannels, ring_->samples + slot * kChannels);
        done += run;
    }
}

void WebSpeaker::pump() {
    const int rate = ring_->rate.load(std::memory_order_acquire);
    if (rate <= 0) return; // the page's speakers are not there yet
    if (rate != rate_) {
        rate_ = rate;
        engine::Mixer::setOutputSampleRate(rate);
    }
    const auto lead = static_cast<std::uint32_t>(rate / 10);
    // What the game writes lies this far past the worklet at least, out of its way.
    const auto margin = static_cast<std::uint32_t>(rate / 40);
    static_assert(kCapacity > 96000 * 5 / 8, "at 96 kHz the ring holds all three");
    const auto lookAhead =
        std::min(static_cast<std::uint32_t>(rate / 2), kCapacity - lead - margin);
    const std::uint32_t played = ring_->played.load(std::memory_order_acquire);

    // The worklet played into the look ahead: the voices are brought up to where it got to,
    // and the game mixes on from there.
    if (ahead(committed_, played + margin) > 0) {
        const std::uint32_t to = ahead(written_, played + margin) > 0 ? written_ : played + margin;
        if (const std::int32_t n = ahead(committed_, to); n > 0) {
            mix_.resize(std::size_t(n) * kChannels);
            engine::Mixer::catchUp(mix_.data(), n, kChannels, rate, mixedAt_);
        }
        committed_ = to;
    }
    if (const std::int32_t n = ahead(committed_, played + lead); n > 0) {
        mix_.resize(std::size_t(n) * kChannels);
        engine::Mixer::render(mix_.data(), n, kChannels, rate);
        write(committed_, mix_.data(), static_cast<std::uint32_t>(n));
        committed_ += static_cast<std::uint32_t>(n);
    }
    // The look ahead: mixed whole when what the voices play changed, else only its new end.
    const std::uint32_t end = committed_ + lookAhead;
    if (engine::Mixer::voicesKey() == key_ && ahead(committed_, written_) >= 0 &&
        ahead(written_, end) >= 0) {
        if (const std::int32_t n = ahead(written_, end); n > 0) {
            mix_.resize(std::size_t(n) * kChannels);
            engine::Mixer::extendPreview(mix_.data(), n, kChannels, rate);
            write(written_, mix_.data(), static_cast<std::uint32_t>(n));
        }
    } else {
        mix_.resize(std::size_t(lookAhead) * kChannels);
        engine::Mixer::preview(mix_.data(), static_cast<int>(lookAhead), kChannels, rate);
        write(committed_, mix_.data(), lookAhead);
        key_ = engine::Mixer::voicesKey();
    }
    written_ = end;
    auto* e = engine::Engine::instance();
    mixedAt_ = e ? e->timeExact() : 0;
    ring_->written.store(written_, std::memory_order_release);
}

} // namespace platform
