#include "scene/sounds/Generators.h"

namespace sounds {

Samples whistleTune() {
    Osc osc, vibrato;
    Noise noise(89);
    Biquad breath;
    Every block;
    static constexpr float kNotes[] = {1047.0f, 1319.0f, 1568.0f, 1319.0f, 1760.0f, 1568.0f};
    auto s = render(2.2f, [&](float t) {
        // A whistled phrase: pure notes joined by short slides, with a little vibrato.
        const float beat = std::max(0.0f, t - 0.05f) / 0.32f;
        const int k = std::min(static_cast<int>(beat), 5);
        const float slide = smoothstep((beat - k) / 0.12f);
        const float from = kNotes[std::max(k - 1, 0)];
        const float hz = lerp(from, kNotes[k], slide) * (1.0f + 0.012f * vibrato.sine(5.0f));
        if (block()) breath.bandPass(hz, 12.0f);
        return gate(t, 0.05f, 1.9f, 0.04f, 0.15f) *
               (osc.sine(hz) + 0.6f * breath.process(noise.white()));
    });
    finish(s);
    return s;
}

Samples musicBox() {
    // The opening of a nursery tune on a tiny comb of tuned teeth.
    static constexpr float kNotes[] = {1046.5f, 1046.5f, 1568.0f, 1568.0f,
                                       1760.0f, 1760.0f, 1568.0f};
    Samples s(static_cast<size_t>(samplesFor(2.6f)), 0.0f);
    for (int k = 0; k < 7; ++k)
        mixAt(s, bell(kNotes[k], k == 6 ? 1.0f : 0.8f, {1.0f, 3.0f, 5.4f}, 0.35f),
              0.05f + 0.25f * k);
    s.resize(static_cast<size_t>(samplesFor(2.6f)));
    finish(s);
    return s;
}

namespace {
// One snare stroke: a rattle of filtered noise over a short drum-head thump.
Samples snareStroke(uint32_t seed) {
    Noise noise(seed);
    Biquad wires;
    wires.bandPass(3000.0f, 0.7f);
    Osc head;
    return render(0.25f, [&](float u) {
        return 0.8f * strike(u, 0.001f, 0.05f) * wires.process(noise.white()) +
               0.5f * strike(u, 0.001f, 0.03f) * head.sine(190.0f);
    });
}
} // namespace

Samples drumRoll() {
    // Strokes come faster and louder, then one accented hit closes the roll.
    const Samples left = snareStroke(97), right = snareStroke(101);
    Samples s(static_cast<size_t>(samplesFor(2.8f)), 0.0f);
    int k = 0;
    for (float t = 0.05f; t < 2.1f; t += lerp(0.11f, 0.045f, t / 2.1f), ++k)
        mixAt(s, k % 2 ? right : left, t, lerp(0.3f, 0.8f, t / 2.1f));
    mixAt(s, left, 2.2f, 1.6f);
    s.resize(static_cast<size_t>(samplesFor(2.8f)));
    finish(s);
    return s;
}

Samples cymbalCrash() {
    Noise noise(103);
    Biquad hiss, metal;
    hiss.highPass(5000.0f);
    metal.bandPass(7000.0f, 1.0f);
    // Inharmonic square partials give the metallic shimmer.
    Osc p[6];
    static constexpr float kPartials[] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
    auto s = render(2.5f, [&](float t) {
        float clang = 0.0f;
        // Plain squares: their aliasing only adds to the hiss.
        for (int i = 0; i < 6; ++i)
            clang += p[i].step(kPartials[i] * 4.0f) >> 31 ? -1.0f : 1.0f;
        return strike(t - 0.02f, 0.002f, 0.7f) *
               (hiss.process(noise.white()) + 0.25f * metal.process(clang));
    });
    finish(s);
    return s;
}

Samples trumpetCall() {
    Osc osc, vibrato;
    Biquad bell;
    Every block;
    struct Note {
        float start, length, hz;
    };
    static constexpr Note kCall[] = {
        {0.05f, 0.2f, 392.0f}, {0.3f, 0.2f, 523.3f}, {0.55f, 0.2f, 659.3f}, {0.8f, 1.0f, 784.0f}};
    auto s = render(2.2f, [&](float t) {
        // A bugle call climbing the notes of a major chord to a held top note.
        float level = 0.0f, hz = kCall[0].hz;
        for (const auto& n : kCall) {
            const float g = gate(t, n.start, n.length, 0.03f, 0.06f);
            if (g > 0.0f) level = g, hz = n.hz;
        }
        const float depth = 0.01f * smoothstep((t - 1.1f) / 0.3f);
        // Brass brightens as it gets louder.
        if (block()) bell.lowPass(lerp(800.0f, 4000.0f, level), 1.5f);
        return level * bell.process(osc.saw(hz * (1.0f + depth * vibrato.sine(5.5f))));
    });
    finish(s);
    return s;
}

Samples guitarStrum() {
    // A down-strum of E major, then of A major, strings 12 ms apart.
    static constexpr float kE[] = {82.4f, 123.5f, 164.8f, 207.7f, 246.9f, 329.6f};
    static constexpr float kA[] = {110.0f, 164.8f, 220.0f, 277.2f, 329.6f};
    Samples s(static_cast<size_t>(samplesFor(2.6f)), 0.0f);
    uint32_t seed = 107;
    for (size_t i = 0; i < std::size(kE); ++i)
        mixAt(s, pluck(kE[i], 1.3f, seed++), 0.05f + 0.012f * i);
    for (size_t i = 0; i < std::size(kA); ++i)
        mixAt(s, pluck(kA[i], 1.3f, seed++), 1.25f + 0.012f * i);
    Biquad body;
    body.lowPass(3500.0f);
    for (auto& x : s)
        x = body.process(x);
    s.resize(static_cast<size_t>(samplesFor(2.6f)));
    finish(s);
    return s;
}

} // namespace sounds
