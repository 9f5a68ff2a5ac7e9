#include "scene/sounds/Generators.h"

namespace sounds {

Samples siren() {
    Osc osc, body;
    Biquad horn;
    horn.lowPass(3000.0f);
    auto s = render(3.0f, [&](float t) {
        // The wail: up and down, twice.
        const float hz = curve(
            t,
            {{0.0f, 650.0f}, {0.75f, 1300.0f}, {1.5f, 650.0f}, {2.25f, 1300.0f}, {3.0f, 650.0f}});
        const float tone = 0.4f * horn.process(osc.saw(hz)) + body.sine(hz);
        return gate(t, 0.0f, 2.85f, 0.05f, 0.1f) * tone;
    });
    finish(s);
    return s;
}

Samples carHorn() {
    Osc low, high;
    Biquad horn;
    horn.lowPass(2500.0f, 1.5f);
    auto s = render(1.4f, [&](float t) {
        // "beep, beeeep": two horns a third apart.
        const float level =
            gate(t, 0.05f, 0.25f, 0.01f, 0.03f) + gate(t, 0.45f, 0.7f, 0.01f, 0.05f);
        return level * horn.process(low.saw(415.0f) + high.saw(520.0f));
    });
    finish(s);
    return s;
}

Samples bicycleBell() {
    // "brring brring": a small bell struck in quick bursts by the thumb lever.
    const Samples strikeSound = bell(2600.0f, 0.9f, {1.0f, 1.52f, 2.3f, 2.9f}, 0.3f);
    Samples s(static_cast<size_t>(samplesFor(1.6f)), 0.0f);
    for (float ring : {0.05f, 0.65f})
        for (int k = 0; k < 5; ++k)
            mixAt(s, strikeSound, ring + 0.055f * k, 1.0f - 0.15f * k);
    s.resize(static_cast<size_t>(samplesFor(1.6f)));
    finish(s);
    return s;
}

Samples trainWhistle() {
    Osc a, b, c;
    Noise noise(79);
    Biquad steam;
    steam.bandPass(500.0f, 3.0f);
    auto s = render(2.4f, [&](float t) {
        // "toot, tooooot": a steam chord; the long blast sags a little as the pressure drops.
        const float sag = 1.0f - 0.04f * smoothstep((t - 1.5f) / 0.6f);
        const float level = gate(t, 0.05f, 0.4f, 0.04f, 0.08f) + gate(t, 0.65f, 1.4f, 0.05f, 0.25f);
        const float chord = a.sine(392.0f * sag) + b.sine(494.0f * sag) + c.sine(587.0f * sag);
        return level * (chord + 0.8f * steam.process(noise.white()));
    });
    finish(s);
    return s;
}

Samples truckReversing() {
    Osc osc;
    auto s = render(2.5f, [&](float t) {
        // Beep ... beep ... beep at an even pace.
        float level = 0.0f;
        for (int k = 0; k < 3; ++k)
            level += gate(t, 0.05f + 0.9f * k, 0.45f, 0.005f, 0.01f);
        return level * osc.harmonics(1050.0f, 0.0f, 0.2f);
    });
    finish(s);
    return s;
}

Samples motorbike() {
    Osc firing, odd;
    Noise noise(83);
    Biquad exhaust;
    Every block;
    auto s = render(2.8f, [&](float t) {
        // "vroom, vrooom": idle, a rev, a short drop, a higher rev, then easing off.
        const float rate = curve(t, {{0.0f, 35.0f},
                                     {0.3f, 35.0f},
                                     {1.0f, 95.0f},
                                     {1.4f, 80.0f},
                                     {2.2f, 110.0f},
                                     {2.8f, 60.0f}});
        if (block()) exhaust.lowPass(rate * 8.0f, 3.0f);
        const float pulses = firing.saw(rate) + 0.5f * odd.square(rate * 0.5f);
        return gate(t, 0.0f, 2.6f, 0.1f, 0.2f) * exhaust.process(pulses + 0.3f * noise.white());
    });
    finish(s);
    return s;
}

} // namespace sounds
