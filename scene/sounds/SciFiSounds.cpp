/*
 * Synthesises electronic effects by modulating the pitch, phase, filter cutoff or loudness of
 * oscillators as time passes. Each generator keeps its oscillators and filters outside the render
 * lambda so that phase and filter memory carry over between samples, and passes the clip to finish
 * before returning it.
 */
#include "scene/sounds/Generators.h"

namespace sounds {

Samples laserZap() {
    Osc carrier, modulator;
    auto s = render(1.0f, [&](float t) {
        // "pew pew": two bright shots whose pitch dives.
        const float u = t >= 0.5f ? t - 0.5f : t - 0.05f;
        if (u < 0.0f) return 0.0f;
        const float hz = glide(3000.0f, 250.0f, u / 0.25f);
        const float fm = 1.5f * modulator.sine(hz * 1.5f);
        // fm is a phase offset in radians; dividing by 2 pi turns it into a fraction of a cycle
        // for toPhase. Its peak of 1.5 is about 0.24 of a cycle.
        return strike(u, 0.002f, 0.12f) * sine(carrier.step(hz) + toPhase(fm / (2.0f * kPi)));
    });
    finish(s);
    return s;
}

Samples powerUp() {
    Osc osc, steps;
    Biquad tone;
    Every block;
    auto s = render(1.6f, [&](float t) {
        // A charge that climbs and pulses faster as it fills.
        const float hz = glide(200.0f, 1600.0f, t / 1.4f);
        // The cutoff tracks two octaves above the pitch, from 800 Hz at the start to 6400 Hz at
        // the top.
        if (block()) tone.lowPass(hz * 4.0f, 1.2f);
        const float pulse = 0.6f + 0.4f * steps.sine(lerp(6.0f, 18.0f, t / 1.6f));
        return gate(t, 0.0f, 1.45f, 0.05f, 0.12f) * lerp(0.4f, 1.0f, t / 1.6f) * pulse *
               tone.process(osc.saw(hz));
    });
    finish(s);
    return s;
}

Samples robotBeeps() {
    Osc osc;
    Biquad soften;
    soften.lowPass(4000.0f);
    // Pitches of the beeps, in order; a negative value glides up from half that pitch.
    static constexpr float kBeeps[] = {880.0f,  1320.0f, 660.0f,   -1760.0f, 990.0f,
                                       1480.0f, 740.0f,  -1320.0f, 1175.0f,  587.0f};
    auto s = render(1.8f, [&](float t) {
        const int k = static_cast<int>((t - 0.05f) / 0.16f);
        // The cast rounds toward zero, so times just before 0.05 s also give k = 0 and need their
        // own test. The test on k keeps the index inside the ten entries of kBeeps.
        if (t < 0.05f || k >= 10) return 0.0f;
        const float u = t - 0.05f - 0.16f * k;
        const float target = kBeeps[k];
        // An entry of -1760 slides from 880 up to 1760 Hz over the 0.1 s of the beep.
        const float hz = target > 0.0f ? target : glide(-target / 2.0f, -target, u / 0.1f);
        return gate(u, 0.0f, 0.1f, 0.004f, 0.01f) * soften.process(osc.square(hz));
    });
    finish(s);
    return s;
}

Samples spaceshipHum() {
    Osc low, beat, fifth, lfo, ring;
    Biquad hull;
    Every block;
    auto s = render(3.0f, [&](float t) {
        // A deep engine drone, its colour slowly breathing.
        if (block()) hull.lowPass(600.0f + 300.0f * sine(0.5 * t), 2.0f);
        // The 0.4 Hz gap between the first two saws makes them swell against each other once every
        // 2.5 s; 82.5 Hz is a fifth above 55.
        const float drone = low.saw(55.0f) + beat.saw(55.4f) + 0.6f * fifth.saw(82.5f);
        const float shimmer = 0.15f * ring.sine(220.0f) * (0.5f + 0.5f * lfo.sine(0.8f));
        return gate(t, 0.0f, 2.6f, 0.4f, 0.4f) * (hull.process(drone) + shimmer);
    });
    finish(s);
    return s;
}

Samples teleporter() {
    Osc carrier, modulator, flutter;
    Noise noise(71);
    Biquad sparkle;
    Every block;
    auto s = render(2.5f, [&](float t) {
        // A shimmering rise that dissolves into sparkle.
        const float x = t / 2.2f;
        const float hz = glide(300.0f, 2400.0f, x);
        if (block()) sparkle.bandPass(hz * 2.0f, 4.0f);
        // The modulation depth falls from 3 to 0.5 radians, so the tone gets purer as it rises;
        // the clamp holds it there after 2.2 s.
        const float index = lerp(3.0f, 0.5f, clamp01(x));
        const float fm = index * modulator.sine(hz * 3.5f);
        const float tone = sine(carrier.step(hz) + toPhase(fm / (2.0f * kPi)));
        const float trem = 0.55f + 0.45f * flutter.sine(16.0f);
        return gate(t, 0.0f, 2.2f, 0.15f, 0.3f) * trem *
               (tone + 0.6f * sparkle.process(noise.white()));
    });
    finish(s);
    return s;
}

Samples alienWarble() {
    Osc voice, vibrato, ring;
    auto s = render(2.5f, [&](float t) {
        // A theremin-like voice with a wide, wobbling vibrato.
        const float centre = curve(t, {{0.0f, 500.0f}, {1.0f, 900.0f}, {2.3f, 600.0f}});
        const float hz = centre * (1.0f + 0.15f * vibrato.sine(6.0f));
        const float tone = voice.sine(hz);
        // The ring oscillator runs at half the wobbling pitch and moves the loudness between 0.7
        // and 1.0, which adds a rough edge that follows the voice.
        return gate(t, 0.02f, 2.2f, 0.15f, 0.2f) * tone * (0.85f + 0.15f * ring.sine(hz * 0.5f));
    });
    finish(s);
    return s;
}

} // namespace sounds
