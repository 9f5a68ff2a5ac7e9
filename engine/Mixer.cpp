/*
 * Sums the voices of the scene's active audio sources into an interleaved output buffer, stepping
 * through each clip at its own rate. The public mixing calls share one routine and differ in the
 * cursor they start from and the one they store: mixCursor follows real output, aheadCursor
 * follows a look ahead. A preview therefore has to come before its extensions, which continue from
 * the cursor it left. Master volume, output rate and the count of clock placements are atomics,
 * while the scene itself is walked without a lock. voicesKey hashes the state that shapes the
 * sound, so that a caller can tell when a look ahead no longer fits.
 */
#include "engine/Mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Audio.h"
#include "engine/Engine.h"

namespace engine {

namespace {
std::atomic<float> g_master{1.f};
std::atomic<int> g_rate{44100};

// Part of voicesKey: moving a cursor changes what will be heard although the voice's clip, start
// time and gain stay the same.
std::atomic<std::uint64_t> g_moves{0}; // voices put in place by the game clock, ever

// How a mix treats the voices' places.
enum class Mode {
    Render,  // on from mixCursor, re-aligned with the game clock when it drifted
    CatchUp, // on from mixCursor as it is; voices that began after `at` are left out
    Preview, // a look ahead from mixCursor into aheadCursor; mixCursor stays
    Extend,  // the look ahead on from aheadCursor
};

// Mixes one voice from `cursor`; returns where it got to.
double mixVoice(const AudioSource::Voice& v, double cursor, float gain, float* out, int frames,
                int channels, int rate) {
    const AudioClip& c = *v.clip;
    const auto& d = c.data();
    const int cc = c.channels();
    const double total = c.samples();
    // Clip frames per output frame. A 22050 Hz clip on a 44100 Hz device gives 0.5, so each clip
    // frame is heard twice; positions are truncated to a frame, not interpolated.
    const double step = double(c.frequency()) / double(rate);
    double pos = cursor;
    for (int f = 0; f < frames; ++f) {
        if (pos >= total) {
            if (!v.loop) break;
            // The remainder keeps the fractional overshoot, so a loop does not slip in time at the
            // seam.
            pos = std::fmod(pos, total);
        }
        std::size_t base = std::size_t(pos) * std::size_t(cc);
        for (int ch = 0; ch < channels; ++ch) {
            // A mono clip goes to every output channel. With more outputs than clip channels the
            // last one repeats: a stereo clip on six outputs puts its second channel on outputs 2
            // to 6.
            float s = d[base + std::size_t(cc == 1 ? 0 : std::min(ch, cc - 1))];
            out[std::size_t(f) * std::size_t(channels) + std::size_t(ch)] += s * gain;
        }
        pos += step;
    }
    // A finished voice returns a position at or past the end, so mixing it again adds nothing.
    return pos;
}

void mix(float* out, int frames, int channels, int rate, Mode mode, double at = 0) {
    if (frames <= 0 || channels <= 0) return;
    // Cleared before the remaining early return, so without an Engine or a valid rate the caller
    // gets silence and not old data.
    std::fill(out, out + std::size_t(frames) * std::size_t(channels), 0.f);
    auto* e = Engine::instance();
    if (!e || rate <= 0) return;
    const double now = e->timeExact();
    const float master = g_master.load();
    for (auto* src : e->scene().components<AudioSource>()) {
        if (!src->isActiveAndEnabled()) continue;
        for (auto* v : src->voices()) {
            if (!v->clip || v->clip->data().empty() || v->clip->samples() <= 0) continue;
            if (mode == Mode::CatchUp && v->startTime > at) continue;
            const double hz = v->clip->frequency();
            const double expected = std::max(0.0, (now - v->startTime) * hz);
            double from = mode == Mode::Extend ? v->aheadCursor : v->mixCursor;
            // A negative cursor marks a voice that has no place yet. Otherwise only Render
            // corrects drift: at 44100 Hz a cursor more than 4410 frames from the clock's position
            // jumps there, and smaller differences are left alone to avoid audible skips.
            if (from < 0 || (mode == Mode::Render && std::abs(from - expected) > 0.1 * hz)) {
                from = expected;
                // Extend must leave mixCursor untouched, since the real output has not reached
                // that point.
                if (mode != Mode::Extend) v->mixCursor = from;
                g_moves.fetch_add(1, std::memory_order_relaxed);
            }
            const double to =
                mixVoice(*v, from, v->volume * src->volume * master, out, frames, channels, rate);
            if (mode == Mode::Render || mode == Mode::CatchUp)
                v->mixCursor = to;
            else
                v->aheadCursor = to;
        }
    }
    // Clamping waits until the voices are summed: 0.8 and 0.7 make 1.5, which becomes 1, while 0.8
    // and -0.7 cancel to 0.1 unharmed.
    for (std::size_t i = 0; i < std::size_t(frames) * std::size_t(channels); ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}
} // namespace

void Mixer::render(float* out, int frames, int channels, int rate) {
    mix(out, frames, channels, rate, Mode::Render);
}
void Mixer::catchUp(float* out, int frames, int channels, int rate, double since) {
    mix(out, frames, channels, rate, Mode::CatchUp, since);
}
void Mixer::preview(float* out, int frames, int channels, int rate) {
    mix(out, frames, channels, rate, Mode::Preview);
}
void Mixer::extendPreview(float* out, int frames, int channels, int rate) {
    mix(out, frames, channels, rate, Mode::Extend);
}

std::uint64_t Mixer::voicesKey() {
    auto* e = Engine::instance();
    std::uint64_t key = g_moves.load(std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull;
    if (!e) return key;
    // Each step depends on the key so far, so the order of the voices counts too. The result is
    // meant for equality tests within one run, as it includes addresses.
    auto add = [&key](std::uint64_t v) { key = (key ^ v) * 0x100000001B3ull; };
    const float master = g_master.load();
    for (auto* src : e->scene().components<AudioSource>()) {
        if (!src->isActiveAndEnabled()) continue;
        for (auto* v : src->voices()) {
            const float gain = v->volume * src->volume * master;
            std::uint32_t gainBits = 0;
            // The raw bits go into the hash, so even the smallest change of gain or start time
            // counts.
            std::memcpy(&gainBits, &gain, sizeof gainBits);
            std::uint64_t startBits = 0;
            std::memcpy(&startBits, &v->startTime, sizeof startBits);
            add(reinterpret_cast<std::uintptr_t>(v));
            add(reinterpret_cast<std::uintptr_t>(v->clip.get()));
            add(startBits);
            add(gainBits);
            add(v->loop);
        }
    }
    return key;
}

void Mixer::setMasterVolume(float v) {
    g_master = std::clamp(v, 0.f, 1.f);
}
float Mixer::masterVolume() {
    return g_master.load();
}
void Mixer::setOutputSampleRate(int hz) {
    // A rate of zero or less is ignored and the previous one stays, so readers always get a
    // positive rate.
    if (hz > 0) g_rate = hz;
}
int Mixer::outputSampleRate() {
    return g_rate.load();
}

} // namespace engine
