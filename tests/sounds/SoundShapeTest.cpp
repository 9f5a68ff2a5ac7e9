#include <gtest/gtest.h>

#include <map>
#include <string>

#include "SoundTestTools.h"
#include "scene/sounds/CatalogSounds.h"

using sounds::Samples;

namespace {
const Samples& clipNamed(std::string_view name) {
    static std::map<std::string_view, Samples> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    for (const auto* table : {&sounds::defaultCatalogSounds(), &sounds::secretCatalogSounds()})
        for (const auto& s : *table)
            if (s.name == name) return cache[name] = s.generate();
    ADD_FAILURE() << "no sound named " << name;
    static const Samples none;
    return none;
}

using Measure = float (*)(const Samples&, float);
const Measure strongest = soundtest::dominantHz; // the loudest component
const Measure pitch = soundtest::pitchHz;        // the fundamental of a voice

// A frequency measured at each instant, in order: each step must move the stated way by at
// least `minRatio` (a contour such as "up, then down").
struct Contour {
    const char* sound;
    Measure measure;
    std::vector<float> times;
    std::string moves; // one letter per step: 'u' rises, 'd' falls
    float minRatio;
};

class PitchContour : public testing::TestWithParam<Contour> {};
} // namespace

TEST_P(PitchContour, FrequencyMovesAsTheNameSays) {
    const auto& c = GetParam();
    const Samples& s = clipNamed(c.sound);
    ASSERT_EQ(c.moves.size() + 1, c.times.size());
    for (size_t i = 0; i < c.moves.size(); ++i) {
        const float a = c.measure(s, c.times[i]);
        const float b = c.measure(s, c.times[i + 1]);
        SCOPED_TRACE(testing::Message() << c.times[i] << " s: " << a << " Hz, " << c.times[i + 1]
                                        << " s: " << b << " Hz");
        if (c.moves[i] == 'u')
            EXPECT_GT(b, a * c.minRatio);
        else
            EXPECT_LT(b * c.minRatio, a);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, PitchContour,
                         testing::Values(
                             // The wail climbs, comes down, and climbs again.
                             Contour{"Siren", strongest, {0.1f, 0.7f, 1.45f, 2.2f}, "udu", 1.5f},
                             // Each "cu-ckoo" is a high note then a lower one, about a third apart.
                             Contour{
                                 "Cuckoo", strongest, {0.18f, 0.45f, 1.08f, 1.35f}, "dud", 1.1f},
                             // "ding" above "dong".
                             Contour{"Doorbell", strongest, {0.3f, 1.0f}, "d", 1.1f},
                             // Each shot dives.
                             Contour{"Laser Zap", strongest, {0.08f, 0.16f, 0.24f}, "dd", 1.5f},
                             Contour{"Power Up", strongest, {0.2f, 0.7f, 1.2f}, "uu", 1.5f},
                             Contour{"Kettle Whistle", strongest, {0.3f, 1.6f}, "u", 1.3f},
                             // "mee-ow" rises and falls; so does a howl.
                             Contour{"Cat Meow", pitch, {0.1f, 0.35f, 1.1f}, "ud", 1.15f},
                             Contour{"Wolf Howl", pitch, {0.1f, 0.6f, 2.6f}, "ud", 1.3f},
                             // "cock-a-doodle" climbs, "-doo" falls away.
                             Contour{"Rooster", pitch, {0.1f, 0.3f, 0.7f, 1.5f}, "uud", 1.1f}),
                         [](const auto& info) { return soundtest::testName(info.param.sound); });

TEST(SoundShape, CuckooFallsByAboutAMinorThird) {
    const Samples& s = clipNamed("Cuckoo");
    const float ratio = soundtest::dominantHz(s, 0.18f) / soundtest::dominantHz(s, 0.45f);
    EXPECT_GT(ratio, 1.12f);
    EXPECT_LT(ratio, 1.35f);
}

// Voices and whistles sit where the animal or the lips put them.
TEST(SoundShape, PitchStaysInTheRangeOfTheSource) {
    struct Range {
        const char* sound;
        std::vector<float> times;
        float lowHz, highHz;
    };
    const Range cases[] = {
        {"Cow Moo", {0.3f, 1.0f, 1.9f}, 80.0f, 150.0f},
        {"Owl Hoot", {0.25f, 0.85f, 1.15f, 1.6f}, 330.0f, 420.0f},
        {"Whistle Tune", {0.2f, 0.6f, 1.0f, 1.6f}, 1000.0f, 1800.0f},
    };
    for (const auto& c : cases) {
        const Samples& s = clipNamed(c.sound);
        for (float at : c.times) {
            SCOPED_TRACE(testing::Message() << c.sound << " at " << at << " s");
            const float hz = soundtest::pitchHz(s, at);
            EXPECT_GT(hz, c.lowHz);
            EXPECT_LT(hz, c.highHz);
        }
    }
}

// Loud where a burst sounds, at least ten times quieter in the gaps between bursts.
struct Rhythm {
    const char* sound;
    std::vector<float> loud, quiet;
};

TEST(SoundShape, BurstsAndGapsWhereTheSoundPausesBetweenCalls) {
    const Rhythm cases[] = {
        {"Dog Bark", {0.08f, 0.45f}, {0.34f, 0.85f}},
        {"Car Horn", {0.15f, 0.8f}, {0.38f}},
        {"Truck Reversing", {0.2f, 1.1f, 2.0f}, {0.7f, 1.6f}},
        {"Alarm Clock", {0.07f, 0.2f, 1.07f}, {0.6f}},
        {"Phone Ring", {0.2f, 0.8f, 1.6f}, {0.55f, 1.25f}},
        {"Laser Zap", {0.07f, 0.52f}, {0.45f}},
        {"Owl Hoot", {0.15f, 0.8f, 1.1f}, {0.64f}},
        {"Cuckoo", {0.15f, 0.4f}, {0.7f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sound);
        const Samples& s = clipNamed(c.sound);
        float quietest = 1.0f;
        for (float at : c.loud)
            quietest = std::min(quietest, soundtest::rmsAt(s, at, 0.03f));
        for (float at : c.quiet) {
            SCOPED_TRACE(at);
            EXPECT_LT(10.0f * soundtest::rmsAt(s, at, 0.03f), quietest);
        }
    }
}
