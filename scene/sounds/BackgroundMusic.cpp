#include "scene/sounds/MenuSounds.h"

namespace sounds {

namespace {
constexpr double kBeatSamples = double(kMusicLoopSamples) / kMusicBeatsPerLoop;
constexpr float kBeatSeconds = 60.0f / kMusicBeatsPerMinute;

float midiHz(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

// Adds `seconds` of `voice(u)` from `beat` on. Whatever runs past the end of the loop lands
// at its start, so tails of the last bar ring on into the first and the loop has no seam.
template <class F> void addWrapped(Samples& loop, double beat, float seconds, F&& voice) {
    size_t at = static_cast<size_t>(std::lround(beat * kBeatSamples)) % loop.size();
    const size_t n = static_cast<size_t>(samplesFor(seconds));
    for (size_t i = 0; i < n; ++i) {
        loop[at] += voice(static_cast<float>(i) / kSampleRate);
        if (++at == loop.size()) at = 0;
    }
}

struct Bar {
    int bass;
    int chord[3];
};
// C  G  Am F  C  G  F  G — the last bar leads back to the first.
constexpr Bar kBars[8] = {{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {57, 60, 64}},
                          {41, {57, 60, 65}}, {48, {60, 64, 67}}, {43, {59, 62, 67}},
                          {41, {57, 60, 65}}, {43, {59, 62, 67}}};

struct Note {
    float beat, length;
    int pitch;
};
// The tune, in beats from the start of the loop.
constexpr Note kMelody[] = {{0, 1, 76},    {1, 1, 79},      {2, 1.5, 84},    {3.5, 0.5, 79},
                            {4, 1, 83},    {5, 0.5, 86},    {5.5, 0.5, 83},  {6, 2, 79},
                            {8, 1, 81},    {9, 1, 84},      {10, 1.5, 88},   {11.5, 0.5, 84},
                            {12, 1.5, 81}, {13.5, 0.5, 79}, {14, 1, 77},     {15, 1, 81},
                            {16, 1, 79},   {17, 0.5, 76},   {17.5, 0.5, 79}, {18, 1, 84},
                            {19, 1, 88},   {20, 1.5, 86},   {21.5, 0.5, 83}, {22, 1, 79},
                            {23, 1, 83},   {24, 1, 84},     {25, 1, 81},     {26, 1, 77},
                            {27, 1, 81},   {28, 1, 79},     {29, 1, 83},     {30, 2, 86}};

// Bass rhythm within a bar: beat, length, interval above the root.
constexpr Note kBassPattern[] = {
    {0, 0.9f, 0}, {1.5f, 0.4f, 0}, {2, 0.9f, 7}, {3, 0.4f, 12}, {3.5f, 0.4f, 7}};

void addChordsAndBass(Samples& loop) {
    for (int bar = 0; bar < 8; ++bar) {
        const double first = 4.0 * bar;
        Osc osc[3];
        const auto& chord = kBars[bar].chord;
        const float hz[3] = {midiHz(chord[0]), midiHz(chord[1]), midiHz(chord[2])};
        addWrapped(loop, first, 4 * kBeatSeconds + 0.3f, [&](float u) {
            const float sum = osc[0].harmonics(hz[0], 0.3f) + osc[1].harmonics(hz[1], 0.3f) +
                              osc[2].harmonics(hz[2], 0.3f);
            return 0.1f * gate(u, 0.0f, 4 * kBeatSeconds, 0.08f, 0.3f) * sum;
        });
        for (const Note& b : kBassPattern) {
            Osc osc, round;
            Strike pluck(0.005f, 0.25f);
            const float hz = midiHz(kBars[bar].bass + b.pitch - 12);
            const float len = b.length * kBeatSeconds;
            addWrapped(loop, first + b.beat, len + 0.05f, [&](float u) {
                return 0.35f * pluck.next() * gate(u, 0.0f, len, 0.003f, 0.05f) *
                       (osc.triangle(hz) + 0.5f * round.sine(hz));
            });
        }
    }
}

void addMelody(Samples& loop) {
    for (const Note& n : kMelody) {
        Osc osc;
        Strike hit(0.01f, 0.5f);
        const float hz = midiHz(n.pitch);
        const float len = n.length * kBeatSeconds;
        addWrapped(loop, n.beat, len + 0.15f, [&](float u) {
            return 0.22f * hit.next() * gate(u, 0.0f, len, 0.005f, 0.15f) *
                   osc.harmonics(hz, 0.3f, 0.1f);
        });
    }
}

void addDrums(Samples& loop) {
    Noise noise(131);
    for (int beat = 0; beat < kMusicBeatsPerLoop; ++beat) {
        if (beat % 2 == 0) {
            // The kick's pitch drops from 130 to 45 Hz over 0.12 s, a constant factor a sample.
            Osc osc;
            Strike thump(0.002f, 0.09f);
            float hz = 130.0f;
            const float drop = std::pow(45.0f / 130.0f, 1.0f / (0.12f * kSampleRate));
            addWrapped(loop, beat, 0.3f, [&](float) {
                hz = std::max(45.0f, hz * drop);
                return 0.45f * thump.next() * osc.sine(hz);
            });
        }
        Biquad hiss;
        hiss.highPass(7000.0f);
        Strike tick(0.001f, 0.025f);
        addWrapped(loop, beat + 0.5, 0.12f,
                   [&](float) { return 0.12f * tick.next() * hiss.process(noise.white()); });
    }
}
} // namespace

Samples backgroundMusic() {
    Samples loop(static_cast<size_t>(kMusicLoopSamples), 0.0f);
    addChordsAndBass(loop);
    addMelody(loop);
    addDrums(loop);
    normalize(loop, 0.6f);
    return loop;
}

} // namespace sounds
