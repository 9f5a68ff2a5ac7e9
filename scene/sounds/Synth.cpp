/*
 * Makes sound one sample at a time from phase accumulators, a xorshift state and second-order
 * filters, and builds and finishes whole buffers with them. Oscillators, noise and filters carry
 * their state from call to call, so an instance is called once per output sample, in time order.
 * Ready buffers are layered with mixAt; finish comes after the last mix, since anything added
 * later would escape its fades and peak scaling.
 */
#include "scene/sounds/Synth.h"

namespace sounds {

namespace {
// Correction that removes the step of a saw or square at the wrap of the phase.
float polyBlep(float t, float dt) {
    // Just after the wrap the result climbs from -1 to 0, just before it from 0 to 1, so a saw
    // meets itself at 0 instead of jumping from 1 to -1. With dt = 0 neither branch is taken and
    // nothing is divided by it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

constexpr float kTurnsPerPhase = 1.0f / 4294967296.0f;
} // namespace

float curve(float t, std::initializer_list<std::pair<float, float>> points) {
    const auto* p = points.begin();
    // Needs at least one point, with times in ascending order. For {0, 350}, {0.4, 700}, t = 0.2
    // lies halfway and gives 525. Two points at the same time make a jump: that segment is never
    // interpolated, so its zero length divides nothing.
    if (t <= p->first) return p->second;
    for (; p + 1 != points.end(); ++p) {
        const auto& [t1, v1] = *(p + 1);
        if (t < t1) return lerp(p->second, v1, (t - p->first) / (t1 - p->first));
    }
    return p->second;
}

float Osc::saw(float hz) {
    const float dt = static_cast<float>(increment(hz)) * kTurnsPerPhase;
    const float t = static_cast<float>(step(hz)) * kTurnsPerPhase;
    return 2.0f * t - 1.0f - polyBlep(t, dt);
}

float Osc::square(float hz) {
    const float dt = static_cast<float>(increment(hz)) * kTurnsPerPhase;
    const float t = static_cast<float>(step(hz)) * kTurnsPerPhase;
    // The falling edge at t = 0.5 is moved to 0 so that the same correction fits it, subtracted
    // there because the step goes down.
    const float half = t < 0.5f ? t + 0.5f : t - 0.5f;
    return (t < 0.5f ? 1.0f : -1.0f) + polyBlep(t, dt) - polyBlep(half, dt);
}

float Osc::triangle(float hz) {
    const float t = static_cast<float>(step(hz)) * kTurnsPerPhase;
    return 4.0f * std::abs(t - 0.5f) - 1.0f;
}

float Noise::white() {
    // Zero would map to itself and give -1 for ever; the constructor keeps the seed nonzero, and
    // these shifts never turn a nonzero state into zero.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) * (2.0f / 4294967296.0f) - 1.0f;
}

void Biquad::set(float b0, float b1, float b2, float a0, float a1, float a2) {
    // Only the coefficients change: z1_ and z2_ are kept, so a filter can be retuned in the middle
    // of a sound without restarting.
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = a1 / a0;
    a2_ = a2 / a0;
}

namespace {
struct Angle {
    float cosw, alpha;
};
Angle angleOf(float hz, float q) {
    // The upper limit, 19845 Hz, stays below half the sample rate, so the sine and alpha are
    // positive and the filter stays stable. The floor on q prevents a division by zero.
    const float f = std::clamp(hz, 10.0f, 0.45f * kSampleRate);
    const float w0 = 2.0f * kPi * f / kSampleRate;
    return {std::cos(w0), std::sin(w0) / (2.0f * std::max(q, 0.05f))};
}
} // namespace

void Biquad::lowPass(float hz, float q) {
    const auto [c, a] = angleOf(hz, q);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

void Biquad::highPass(float hz, float q) {
    const auto [c, a] = angleOf(hz, q);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

void Biquad::bandPass(float hz, float q) {
    const auto [c, a] = angleOf(hz, q);
    set(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

float Biquad::process(float x) {
    const float y = b0_ * x + z1_;
    // Uses z2_ from the previous sample, so it must run before z2_ is replaced.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
}

void Formants::set(float f1, float f2, float f3) {
    // Q is centre over width: 380 Hz gives about 4.2, and the band stays about 90 Hz wide wherever
    // its centre is.
    band_[0].bandPass(f1, f1 / 90.0f);
    band_[1].bandPass(f2, f2 / 120.0f);
    band_[2].bandPass(f3, f3 / 160.0f);
}

float Formants::process(float x) {
    return band_[0].process(x) + 0.6f * band_[1].process(x) + 0.3f * band_[2].process(x);
}

void mixAt(Samples& dst, const Samples& src, float atSeconds, float gain) {
    const size_t at = static_cast<size_t>(std::max(0, samplesFor(atSeconds)));
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[at + i] += gain * src[i];
}

Samples bell(float hz, float seconds, std::initializer_list<float> ratios, float tau) {
    Samples out(static_cast<size_t>(samplesFor(seconds)), 0.0f);
    int k = 0;
    for (float ratio : ratios) {
        Osc osc;
        // Loudness and decay go by a partial's place in the list, not its ratio: the second has
        // level 1 / 1.7, about 0.59, and a time constant of tau / 1.6.
        const float amp = 1.0f / (1.0f + 0.7f * k);
        // Each partial's decay is stepped by a constant factor per sample.
        const float partialTau = tau / (1.0f + 0.6f * k);
        const float factor = std::exp(-1.0f / (partialTau * kSampleRate));
        float level = amp;
        const int attack = samplesFor(0.002f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float a = static_cast<int>(i) < attack ? float(i) / attack : 1.0f;
            out[i] += a * level * osc.sine(hz * ratio);
            level *= factor;
        }
        ++k;
    }
    return out;
}

Samples pluck(float hz, float seconds, uint32_t seed, float brightness) {
    // A whole number of samples, so the pitch is approximate: 440 Hz gets 100. At least two keep a
    // neighbour to average with.
    const size_t period = static_cast<size_t>(std::max(2.0f, kSampleRate / hz));
    std::vector<float> line(period);
    Noise noise(seed);
    float smooth = 0.0f;
    for (auto& v : line) {
        smooth = lerp(smooth, noise.white(), brightness);
        v = smooth;
    }
    Samples out(static_cast<size_t>(samplesFor(seconds)));
    size_t pos = 0;
    for (auto& y : out) {
        const size_t next = (pos + 1) % period;
        y = line[pos];
        // Averaging neighbours on each pass dulls the high partials first, and 0.996 makes the
        // whole tone fade.
        line[pos] = 0.996f * 0.5f * (line[pos] + line[next]);
        pos = next;
    }
    return out;
}

void normalize(Samples& s, float peak) {
    float maxAbs = 0.0f;
    for (float x : s)
        maxAbs = std::max(maxAbs, std::abs(x));
    if (maxAbs > 0.0f)
        for (auto& x : s)
            x *= peak / maxAbs;
}

void finish(Samples& s, float peak) {
    // One-pole high pass at about 20 Hz takes out any offset.
    float prevIn = 0.0f, prevOut = 0.0f;
    constexpr float r = 0.9972f;
    for (auto& x : s) {
        const float y = x - prevIn + r * prevOut;
        // The input is saved before x is overwritten, as the filter works in place.
        prevIn = x;
        prevOut = y;
        x = y;
    }
    // Half the length at most, so the two fades never overlap; an empty buffer gets none.
    const size_t fade = std::min(s.size() / 2, static_cast<size_t>(samplesFor(0.005f)));
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    // Scaled last, so that the loudest sample left is exactly `peak`.
    normalize(s, peak);
}

} // namespace sounds
