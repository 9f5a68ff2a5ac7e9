/*
 * Synthesises animal calls one sample at a time, usually as oscillator and noise sources shaped by
 * filters and multiplied by an envelope. The oscillators, noise and filters are locals that the
 * lambda passed to render captures by reference, so their state runs on from sample to sample and
 * starts afresh on each call. Notes are placed by comparing t, in seconds, with fixed start times,
 * and finish runs on the complete clip just before it is returned.
 */
#include "scene/sounds/Generators.h"

namespace sounds {

Samples dogBark() {
    Osc osc;
    Noise noise(11);
    Formants mouth;
    Biquad chest;
    chest.lowPass(900.0f);
    Every block;
    auto s = render(1.0f, [&](float t) {
        // Two short barks: a quick attack, a falling pitch and a fast decay.
        float u = t - 0.05f;
        // From 0.42 s on, u counts from zero again, so the second bark replays the pitch, mouth
        // and envelope of the first, which has had 0.37 s to die away.
        if (t >= 0.42f) u = t - 0.42f;
        if (u < 0.0f) return 0.0f;
        const float x = u / 0.2f;
        // x passes 1 once a bark is 0.2 s old; the clamp then holds the first formant at 500 Hz.
        if (block()) mouth.set(lerp(800.0f, 500.0f, clamp01(x)), 1500.0f, 2600.0f);
        const float src = osc.saw(glide(560.0f, 300.0f, x)) + 0.35f * noise.white();
        return strike(u, 0.01f, 0.07f) * (3.0f * mouth.process(src) + 0.5f * chest.process(src));
    });
    finish(s);
    return s;
}

Samples catMeow() {
    Osc osc, vibrato;
    Formants mouth;
    Every block;
    auto s = render(1.3f, [&](float t) {
        // "mee-ow": the pitch rises then falls while the mouth opens and rounds.
        if (block())
            mouth.set(
                curve(t, {{0.0f, 300.0f}, {0.35f, 850.0f}, {0.8f, 700.0f}, {1.2f, 400.0f}}),
                curve(t, {{0.0f, 2200.0f}, {0.35f, 1600.0f}, {0.8f, 1100.0f}, {1.2f, 800.0f}}),
                2900.0f);
        const float pitch =
            curve(t, {{0.0f, 480.0f}, {0.3f, 720.0f}, {0.75f, 650.0f}, {1.2f, 420.0f}});
        const float hz = pitch * (1.0f + 0.015f * vibrato.sine(5.5f));
        // The gate closes at 0.02 + 1.1 + 0.15 = 1.27 s, inside the 1.3 s clip, so the fade is not
        // cut off.
        return gate(t, 0.02f, 1.1f, 0.1f, 0.15f) * mouth.process(osc.saw(hz));
    });
    finish(s);
    return s;
}

Samples cowMoo() {
    Osc osc;
    Noise noise(23);
    Formants mouth;
    Biquad soften;
    soften.lowPass(2500.0f);
    Every block;
    auto s = render(2.2f, [&](float t) {
        // "mmm-ooo": a low voice that swells, opens and sinks at the end.
        if (block())
            mouth.set(curve(t, {{0.0f, 250.0f}, {0.5f, 600.0f}, {1.8f, 500.0f}, {2.1f, 300.0f}}),
                      curve(t, {{0.0f, 700.0f}, {0.5f, 1000.0f}, {2.1f, 750.0f}}), 2400.0f);
        const float hz = curve(t, {{0.0f, 105.0f}, {0.4f, 128.0f}, {1.6f, 118.0f}, {2.1f, 92.0f}});
        const float src = osc.saw(hz) + 0.05f * noise.white();
        return gate(t, 0.05f, 1.8f, 0.25f, 0.3f) * soften.process(mouth.process(src));
    });
    finish(s);
    return s;
}

Samples cuckoo() {
    Osc osc;
    auto s = render(1.8f, [&](float t) {
        // "cu-ckoo" twice: a high note and a lower, longer one.
        float hz = 600.0f, level = 0.0f;
        for (float start : {0.10f, 1.00f}) {
            const float high = gate(t, start, 0.16f, 0.02f, 0.05f);
            const float low = gate(t, start + 0.22f, 0.32f, 0.02f, 0.08f);
            // The high note has faded by start + 0.21 s and the low one begins at start + 0.22 s,
            // so they do not compete for hz and level. The pitch sags by 1% over the note, from
            // 740 to about 733 Hz.
            if (high > 0.0f) hz = 740.0f * (1.0f - 0.01f * (t - start) / 0.16f), level = high;
            if (low > 0.0f) hz = 600.0f * (1.0f - 0.02f * (t - start - 0.22f) / 0.32f), level = low;
        }
        return level * osc.harmonics(hz, 0.15f);
    });
    finish(s);
    return s;
}

Samples owlHoot() {
    Osc osc;
    Noise noise(37);
    Biquad breath;
    breath.bandPass(400.0f, 2.0f);
    auto s = render(2.1f, [&](float t) {
        // "hoo ... hoo-hoo-hoo": soft low hoots, each bending up and back down.
        struct Hoot {
            float start, length;
        };
        float level = 0.0f, hz = 380.0f;
        for (const Hoot h :
             {Hoot{0.05f, 0.45f}, Hoot{0.75f, 0.22f}, Hoot{1.05f, 0.22f}, Hoot{1.35f, 0.5f}}) {
            const float g = gate(t, h.start, h.length, 0.06f, 0.12f);
            // Where one hoot's fade overlaps the next attack, as from 1.05 to 1.09 s, the later
            // entry in the list sets both level and pitch.
            if (g > 0.0f) {
                level = g;
                const float x = (t - h.start) / (h.length + 0.12f);
                hz = curve(x, {{0.0f, 360.0f}, {0.3f, 395.0f}, {1.0f, 345.0f}});
            }
        }
        const float tone = osc.harmonics(hz, 0.08f);
        return level * (tone + 0.3f * breath.process(noise.white()));
    });
    finish(s);
    return s;
}

Samples duckQuack() {
    Osc osc, rasp;
    Formants beak;
    beak.set(600.0f, 1250.0f, 2500.0f);
    auto s = render(1.2f, [&](float t) {
        // Three nasal quacks.
        float u = -1.0f;
        // The starts must ascend, because the last one already passed wins: at t = 0.5 the quack
        // from 0.38 is chosen and u is 0.12.
        for (float start : {0.02f, 0.38f, 0.74f})
            if (t >= start) u = t - start;
        if (u < 0.0f || u > 0.34f) return 0.0f;
        const float hz = glide(240.0f, 170.0f, u / 0.25f);
        const float src = osc.saw(hz) + 0.5f * rasp.square(hz * 0.5f);
        // The comparison counts as 1 or 0, so this factor is 1.0 for the first 0.12 s of a quack
        // and 0.6 after it.
        const float env = strike(u, 0.015f, 0.09f) * (0.6f + 0.4f * (u < 0.12f));
        return env * beak.process(src);
    });
    finish(s);
    return s;
}

Samples rooster() {
    Osc osc, growl;
    Noise noise(41);
    Formants throat;
    throat.set(800.0f, 1400.0f, 2800.0f);
    auto s = render(1.8f, [&](float t) {
        // "cock-a-doodle-doo": three short calls climbing, then a long one that falls away.
        const float hz = curve(t, {{0.0f, 520.0f},
                                   {0.17f, 560.0f},
                                   {0.22f, 700.0f},
                                   {0.33f, 720.0f},
                                   {0.38f, 780.0f},
                                   {0.6f, 800.0f},
                                   {0.65f, 850.0f},
                                   {1.0f, 800.0f},
                                   {1.5f, 560.0f}});
        // The gates are summed, so their windows are kept apart: the calls end at 0.19, 0.34 and
        // 0.59 s, before the next starts at 0.21, 0.37 and 0.62 s.
        const float level = gate(t, 0.05f, 0.10f, 0.01f, 0.04f) +
                            gate(t, 0.21f, 0.09f, 0.01f, 0.04f) +
                            gate(t, 0.37f, 0.17f, 0.01f, 0.05f) + gate(t, 0.62f, 0.8f, 0.02f, 0.2f);
        const float src = osc.saw(hz) + 0.2f * noise.white();
        return level * (0.75f + 0.25f * growl.sine(28.0f)) * throat.process(src);
    });
    finish(s);
    return s;
}

} // namespace sounds
