#include "engine/Mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"

namespace engine {

namespace {
std::atomic<float> g_master{1.f};
std::atomic<int> g_rate{44100};

void mixVoice(AudioSource::Voice& v, float gain, float* out, int frames, int channels, int rate,
              double now) {
    const AudioClip& c = *v.clip;
    const auto& d = c.data();
    const int cc = c.channels();
    const double total = c.samples();
    if (total <= 0) return;
    const double step = double(c.frequency()) / double(rate);
    double expected = (now - v.startTime) * c.frequency();
    if (v.mixCursor < 0 || std::abs(v.mixCursor - expected) > 0.1 * c.frequency())
        v.mixCursor = std::max(0.0, expected);
    double pos = v.mixCursor;
    for (int f = 0; f < frames; ++f) {
        if (pos >= total) {
            if (!v.loop) break;
            pos = std::fmod(pos, total);
        }
        std::size_t base = std::size_t(pos) * std::size_t(cc);
        for (int ch = 0; ch < channels; ++ch) {
            float s = d[base + std::size_t(cc == 1 ? 0 : std::min(ch, cc - 1))];
            out[std::size_t(f) * std::size_t(channels) + std::size_t(ch)] += s * gain;
        }
        pos += step;
    }
    v.mixCursor = pos;
}
} // namespace

namespace {
// Mixes every sounding voice as of the game time `at` (< 0: the game clock); with `keep`, each
// voice is put back where it was.
void mix(float* out, int frames, int channels, int rate, double at, bool keep) {
    if (frames <= 0 || channels <= 0) return;
    std::fill(out, out + std::size_t(frames) * std::size_t(channels), 0.f);
    auto* e = Engine::instance();
    if (!e || rate <= 0) return;
    const double now = at < 0 ? e->timeExact() : at;
    const float master = g_master.load();
    for (auto* src : e->scene().components<AudioSource>()) {
        if (!src->isActiveAndEnabled()) continue;
        for (auto* v : src->voices()) {
            if (!v->clip || v->clip->data().empty() || (at >= 0 && v->startTime > at)) continue;
            const double cursor = v->mixCursor;
            mixVoice(*v, v->volume * src->volume * master, out, frames, channels, rate, now);
            if (keep) v->mixCursor = cursor;
        }
    }
    for (std::size_t i = 0; i < std::size_t(frames) * std::size_t(channels); ++i)
        out[i] = std::clamp(out[i], -1.f, 1.f);
}
} // namespace

void Mixer::render(float* out, int frames, int channels, int rate) {
    mix(out, frames, channels, rate, -1, false);
}
void Mixer::render(float* out, int frames, int channels, int rate, double at) {
    mix(out, frames, channels, rate, std::max(0.0, at), false);
}
void Mixer::preview(float* out, int frames, int channels, int rate) {
    mix(out, frames, channels, rate, -1, true);
}

void Mixer::setMasterVolume(float v) {
    g_master = std::clamp(v, 0.f, 1.f);
}
float Mixer::masterVolume() {
    return g_master.load();
}
void Mixer::setOutputSampleRate(int hz) {
    if (hz > 0) g_rate = hz;
}
int Mixer::outputSampleRate() {
    return g_rate.load();
}

} // namespace engine
