#include "scene/sounds/Generators.h"

namespace sounds {

Samples doorbell() {
    // "ding-dong": two struck chimes, the second a major third lower.
    Samples s(static_cast<size_t>(samplesFor(2.4f)), 0.0f);
    mixAt(s, bell(659.25f, 1.7f, {1.0f, 2.0f, 3.0f, 4.2f}, 0.6f), 0.05f);
    mixAt(s, bell(523.25f, 1.75f, {1.0f, 2.0f, 3.0f, 4.2f}, 0.6f), 0.65f);
    s.resize(static_cast<size_t>(samplesFor(2.4f)));
    finish(s);
    return s;
}

Samples phoneRing() {
    Osc a, b, c;
    auto s = render(2.5f, [&](float t) {
        // A double ring, twice: a bell struck twenty times a second during each burst.
        float burst = 0.0f, u = 0.0f;
        for (float start : {0.05f, 0.65f, 1.45f, 2.05f}) {
            const float g = gate(t, start, 0.4f, 0.005f, 0.03f);
            if (g > 0.0f) burst = g, u = t - start;
        }
        const float clapper = 0.4f + 0.6f * std::exp(-0.05f * fraction(u / 0.05f) / 0.02f);
        const float tone = a.sine(1750.0f) + 0.6f * b.sine(2300.0f) + 0.3f * c.sine(3900.0f);
        return burst * clapper * tone;
    });
    finish(s);
    return s;
}

Samples alarmClock() {
    Osc osc;
    Biquad soften;
    soften.lowPass(5000.0f);
    auto s = render(2.0f, [&](float t) {
        // Two groups of four quick beeps.
        float level = 0.0f;
        for (float group : {0.05f, 1.05f})
            for (int k = 0; k < 4; ++k)
                level += gate(t, group + 0.125f * k, 0.07f, 0.003f, 0.005f);
        return level * soften.process(osc.square(2000.0f));
    });
    finish(s);
    return s;
}

Samples kettleWhistle() {
    Osc osc, warble;
    Noise noise(53);
    Biquad steam;
    Every block;
    auto s = render(3.0f, [&](float t) {
        // Steam builds up: the whistle climbs and grows louder, then holds with a warble.
        const float hz = glide(1400.0f, 2300.0f, t / 1.8f) * (1.0f + 0.006f * warble.sine(7.0f));
        if (block()) steam.bandPass(hz, 25.0f);
        const float level =
            lerp(0.2f, 1.0f, smoothstep(t / 2.0f)) * gate(t, 0.0f, 2.8f, 0.1f, 0.2f);
        return level * (0.7f * osc.sine(hz) + 2.0f * steam.process(noise.white()));
    });
    finish(s);
    return s;
}

Samples clockTick() {
    Noise noise(61);
    Biquad tick, tock, body;
    tick.bandPass(3200.0f, 18.0f);
    tock.bandPass(2000.0f, 18.0f);
    body.bandPass(900.0f, 6.0f);
    auto s = render(3.0f, [&](float t) {
        // Tick, tock: two clicks a second, the second one lower.
        const float beat = fraction(std::max(0.0f, t - 0.1f));
        const bool isTock = beat >= 0.5f;
        const float u = isTock ? beat - 0.5f : beat;
        const float click =
            t < 0.1f || u > 0.02f ? 0.0f : noise.white() * strike(u, 0.0005f, 0.002f);
        const float ring = isTock ? tock.process(click) : tick.process(click);
        // Feed the idle filter silence so that it does not keep an old ring.
        (isTock ? tick : tock).process(0.0f);
        return 4.0f * ring + body.process(click);
    });
    finish(s);
    return s;
}

Samples doorCreak() {
    Osc pulses, wobble;
    Noise noise(67);
    Formants wood;
    wood.set(600.0f, 1300.0f, 2400.0f);
    auto s = render(2.5f, [&](float t) {
        // A slowly opening door: a train of stick-slip clicks whose rate wanders.
        const float rate = curve(t, {{0.0f, 25.0f}, {0.8f, 45.0f}, {1.6f, 30.0f}, {2.3f, 60.0f}}) *
                           (1.0f + 0.1f * wobble.sine(3.0f));
        const float impulse = pulses.wrapped(rate) ? 0.7f + 0.3f * noise.uniform() : 0.0f;
        return gate(t, 0.05f, 2.2f, 0.2f, 0.2f) * wood.process(impulse + 0.02f * noise.white());
    });
    finish(s);
    return s;
}

} // namespace sounds
