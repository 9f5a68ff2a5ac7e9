#pragma once
// Small deterministic synthesis kit for the game's built-in sounds: oscillators, noise,
// filters, envelopes and finishing steps. Everything runs on plain float vectors at 44.1 kHz,
// one channel; nothing here depends on the engine.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace sounds {

inline constexpr int kSampleRate = 44100;
inline constexpr float kPi = 3.14159265358979323846f;
using Samples = std::vector<float>;

// Number of samples in `seconds` (rounded to the nearest sample).
inline int samplesFor(float seconds) {
    return static_cast<int>(std::lround(seconds * static_cast<float>(kSampleRate)));
}

namespace detail {
inline constexpr int kSineTableSize = 4096;

// sin(2π·i/size) by its Taylor series around the nearest quarter turn, worked out by the
// compiler: the table costs nothing at start-up.
constexpr std::array<float, kSineTableSize + 1> makeSineTable() {
    std::array<float, kSineTableSize + 1> table{};
    constexpr double twoPi = 6.283185307179586476925;
    for (int i = 0; i <= kSineTableSize; ++i) {
        const int quarter = (i * 4 + kSineTableSize / 2) / kSineTableSize; // nearest k·π/2
        const double x = twoPi * (static_cast<double>(i) / kSineTableSize - quarter / 4.0);
        // sin and cos of the small remainder |x| <= π/4.
        double sinX = 0.0, cosX = 0.0, term = x;
        for (int n = 1; n < 16; n += 2) {
            sinX += term;
            term *= -x * x / ((n + 1) * (n + 2));
        }
        term = 1.0;
        for (int n = 0; n < 16; n += 2) {
            cosX += term;
            term *= -x * x / ((n + 1) * (n + 2));
        }
        const double values[4] = {sinX, cosX, -sinX, -cosX};
        table[static_cast<size_t>(i)] = static_cast<float>(values[quarter % 4]);
    }
    return table;
}
inline constexpr auto kSineTable = makeSineTable();

} // namespace detail

// Phase of an oscillator: one full turn is 2^32, so it wraps by itself.
using Phase = uint32_t;

// Phase from a count of turns (any sign, below 2^31 turns; the whole turns dropped).
inline Phase toPhase(double cycles) {
    return static_cast<Phase>(static_cast<int64_t>(cycles * 4294967296.0));
}

// Sine of a phase, read from a table with linear interpolation: fast, and the same on
// every run.
inline float sine(Phase p) {
    constexpr int fracBits = 32 - 12;
    static_assert(detail::kSineTableSize == 1 << 12);
    const size_t i = p >> fracBits;
    const float frac = static_cast<float>(p & ((1u << fracBits) - 1)) * (1.0f / (1u << fracBits));
    const float a = detail::kSineTable[i];
    return a + (detail::kSineTable[i + 1] - a) * frac;
}
// Sine of a phase given in turns (1.0 = one turn).
inline float sine(double cycles) {
    return sine(toPhase(cycles));
}

// Fractional part of a non-negative value.
inline float fraction(float x) {
    return x - static_cast<float>(static_cast<int64_t>(x));
}
inline float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}
inline float lerp(float a, float b, float x) {
    return a + (b - a) * x;
}
inline float smoothstep(float x) {
    x = clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}
// Exponential glide from `from` to `to` as x runs 0..1: the natural way pitch moves.
inline float glide(float from, float to, float x) {
    return from * std::pow(to / from, clamp01(x));
}
// Piecewise-linear curve through (time, value) points; held flat outside them.
float curve(float t, std::initializer_list<std::pair<float, float>> points);

// True on the first call and then once every `n` calls: filters that follow slow curves
// are retuned only that often.
class Every {
  public:
    explicit Every(int n = 64) : n_(n) {}
    bool operator()() { return count_++ % n_ == 0; }

  private:
    int n_;
    int count_ = 0;
};

// Phase accumulator with the classic waveforms; band-limited saw and square (polyBLEP).
class Osc {
  public:
    explicit Osc(double startTurns = 0.0) : phase_(toPhase(startTurns)) {}
    float sine(float hz) { return sounds::sine(step(hz)); }
    // Fundamental plus second and third harmonics at the given levels.
    float harmonics(float hz, float second, float third = 0.0f) {
        const Phase p = step(hz);
        return sounds::sine(p) + second * sounds::sine(2 * p) + third * sounds::sine(3 * p);
    }
    float saw(float hz);
    float square(float hz);
    float triangle(float hz);
    // Advances by one sample and returns the phase before the step.
    Phase step(float hz) {
        const Phase before = phase_;
        phase_ += increment(hz);
        return before;
    }
    // Advances by one sample; true when the phase completed a turn.
    bool wrapped(float hz) {
        const Phase before = step(hz);
        return before > phase_;
    }
    // Phase step of one sample at `hz`.
    static Phase increment(float hz) {
        constexpr float perSample = 4294967296.0f / kSampleRate;
        return static_cast<Phase>(std::clamp(hz, 0.0f, 20000.0f) * perSample);
    }

  private:
    Phase phase_;
};

// White noise in [-1, 1) from a fixed seed (xorshift).
class Noise {
  public:
    explicit Noise(uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}
    float white();
    // Value in [0, 1).
    float uniform() { return 0.5f * (white() + 1.0f); }

  private:
    uint32_t state_;
};

// Second-order filter (audio-cookbook biquad, transposed direct form II).
class Biquad {
  public:
    void lowPass(float hz, float q = 0.707f);
    void highPass(float hz, float q = 0.707f);
    // Band pass with 0 dB gain at the centre.
    void bandPass(float hz, float q);
    float process(float x);

  private:
    void set(float b0, float b1, float b2, float a0, float a1, float a2);
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    float z1_ = 0, z2_ = 0;
};

// Three parallel band passes that give a buzzy source a vowel colour.
class Formants {
  public:
    // Formant centres in Hz; each band's width follows its centre.
    void set(float f1, float f2, float f3);
    float process(float x);

  private:
    Biquad band_[3];
};

// Linear attack, then exponential decay with time constant `tau`; 0 before t = 0.
inline float strike(float t, float attack, float tau) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}
// The same shape as strike(), one sample per call: a multiply per sample instead of an exp.
class Strike {
  public:
    Strike(float attack, float tau)
        : rise_(1.0f / std::max(1.0f, attack * kSampleRate)),
          factor_(std::exp(-1.0f / (tau * kSampleRate))) {}
    float next() {
        const float out = level_;
        if (rising_) {
            level_ += rise_;
            if (level_ >= 1.0f) level_ = 1.0f, rising_ = false;
        } else {
            level_ *= factor_;
        }
        return out;
    }

  private:
    float rise_, factor_, level_ = 0.0f;
    bool rising_ = true;
};

// 1 while a note sounds from `start` for `length` seconds, with smooth edges; 0 elsewhere.
inline float gate(float t, float start, float length, float attack, float release) {
    const float u = t - start;
    if (u <= 0.0f || u >= length + release) return 0.0f;
    const float up = attack > 0.0f ? smoothstep(u / attack) : 1.0f;
    const float down = u <= length ? 1.0f : 1.0f - smoothstep((u - length) / release);
    return up * down;
}

// One sample per call of `voice(t)` (t in seconds), over `seconds`.
template <class F> Samples render(float seconds, F&& voice) {
    Samples out(static_cast<size_t>(samplesFor(seconds)));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = voice(static_cast<float>(i) / static_cast<float>(kSampleRate));
    return out;
}

// Adds `src` times `gain` into `dst` from `atSeconds` on; `dst` grows when needed.
void mixAt(Samples& dst, const Samples& src, float atSeconds, float gain = 1.0f);

// Struck bell or chime: inharmonic partials `ratios` of `hz`, each decaying with its own
// time constant (`tau` scaled down for higher partials).
Samples bell(float hz, float seconds, std::initializer_list<float> ratios, float tau);

// Plucked string (Karplus-Strong) at `hz`, excited by seeded noise.
Samples pluck(float hz, float seconds, uint32_t seed, float brightness = 0.5f);

// Scales `s` so that its largest magnitude is `peak`; silence stays silent.
void normalize(Samples& s, float peak);

// Final touches for a built-in sound: removes any DC offset, fades the first and last few
// milliseconds so playback starts and stops without clicks, and scales the peak to `peak`.
void finish(Samples& s, float peak = 0.7f);

} // namespace sounds
