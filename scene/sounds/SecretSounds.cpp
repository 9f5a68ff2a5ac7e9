#include "scene/sounds/Generators.h"

namespace sounds {

Samples wolfHowl() {
    Osc osc, vibrato;
    Noise noise(109);
    Formants mouth;
    mouth.set(380.0f, 850.0f, 2500.0f);
    auto s = render(3.0f, [&](float t) {
        // "aooooo": a rising scoop to a long held note that sinks, the vibrato widening.
        const float pitch =
            curve(t, {{0.0f, 350.0f}, {0.4f, 700.0f}, {1.8f, 650.0f}, {2.7f, 420.0f}});
        const float depth = lerp(0.0f, 0.03f, smoothstep((t - 0.6f) / 1.2f));
        const float hz = pitch * (1.0f + depth * vibrato.sine(5.0f));
        const float voice = osc.harmonics(hz, 0.4f, 0.15f);
        return gate(t, 0.02f, 2.55f, 0.25f, 0.35f) * (voice + mouth.process(0.3f * noise.white()));
    });
    finish(s);
    return s;
}

Samples thunder() {
    Noise noise(113);
    Biquad crack, rumble;
    crack.highPass(1500.0f);
    rumble.lowPass(180.0f, 0.9f);
    Osc roll, roll2;
    float brown = 0.0f;
    auto s = render(3.5f, [&](float t) {
        // A sharp crack, then a low rumble that rolls and fades.
        const float w = noise.white();
        brown = 0.995f * brown + 0.05f * w;
        const float rolling = 0.6f + 0.25f * roll.sine(1.3f) + 0.15f * roll2.sine(3.1f);
        const float low = 3.0f * rumble.process(brown) * strike(t - 0.05f, 0.3f, 1.1f) * rolling;
        const float high = crack.process(w) * strike(t - 0.05f, 0.003f, 0.08f);
        return low + 0.6f * high;
    });
    finish(s);
    return s;
}

Samples magicWand() {
    // A sparkling run up a pentatonic scale of tiny bells.
    static constexpr float kScale[] = {1046.5f, 1174.7f, 1318.5f, 1568.0f, 1760.0f,
                                       2093.0f, 2349.3f, 2637.0f, 3136.0f, 3520.0f};
    Samples s(static_cast<size_t>(samplesFor(1.8f)), 0.0f);
    for (size_t k = 0; k < std::size(kScale); ++k)
        mixAt(s, bell(kScale[k], 0.8f, {1.0f, 2.76f, 5.4f}, 0.25f), 0.05f + 0.07f * k,
              1.0f - 0.05f * k);
    s.resize(static_cast<size_t>(samplesFor(1.8f)));
    finish(s);
    return s;
}

} // namespace sounds
