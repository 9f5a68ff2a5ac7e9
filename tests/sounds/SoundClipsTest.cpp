/*
 * Generates the clips and checks their samples for length, level, clean edges and repeatability.
 * Catalog sounds run through a parameterised suite, one instance per sound and test, while the
 * menu clips have tests of their own. The last test compares the scene's combined synthesis with
 * each generator called singly. That comparison is bit for bit, so it relies on generators giving
 * the same samples on each call, which the repeatability checks establish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "SoundTestTools.h"
#include "scene/sounds/CatalogSounds.h"
#include "scene/sounds/MenuSounds.h"
#include "scene/sounds/SceneSounds.h"

using sounds::CatalogSound;
using sounds::Samples;

namespace {
std::vector<CatalogSound> everyCatalogSound() {
    // Plain auto makes a copy, so appending the secret sounds leaves the shared default table
    // unchanged.
    auto all = sounds::defaultCatalogSounds();
    const auto& secret = sounds::secretCatalogSounds();
    all.insert(all.end(), secret.begin(), secret.end());
    return all;
}

bool sameBits(const Samples& a, const Samples& b) {
    // The sizes are compared first so that memcmp stays inside both buffers. Comparing bytes is
    // stricter than comparing floats: 0.0 and -0.0 count as different.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

float peakOf(const Samples& s) {
    float peak = 0.0f;
    for (float x : s)
        peak = std::max(peak, std::abs(x));
    return peak;
}

// Lengths, range and level every playable clip must have.
void expectPlayable(const Samples& s, float minSeconds, float maxSeconds) {
    const float seconds = static_cast<float>(s.size()) / sounds::kSampleRate;
    EXPECT_GE(seconds, minSeconds);
    EXPECT_LE(seconds, maxSeconds);
    // Bad samples are counted so that a broken clip gives one failure instead of thousands.
    size_t bad = 0;
    for (float x : s)
        if (!std::isfinite(x) || x < -1.0f || x > 1.0f) ++bad;
    EXPECT_EQ(bad, 0u) << "samples not finite or outside -1..1";
    // Loud enough to hear, with headroom left.
    EXPECT_GE(peakOf(s), 0.3f);
    EXPECT_LE(peakOf(s), 0.9f);
    // The level over the whole clip catches what the peak misses: a single sample of 0.5 among
    // 40000 silent ones passes the peak check but has an RMS of only 0.0025.
    EXPECT_GT(soundtest::rmsAt(s, 0.0f, seconds), 0.005f);
}

class CatalogClip : public testing::TestWithParam<CatalogSound> {};
} // namespace

TEST_P(CatalogClip, LastsOneToFourSecondsInRangeAndAudible) {
    expectPlayable(GetParam().generate(), 1.0f, 4.0f);
}

TEST_P(CatalogClip, SameSamplesEveryTime) {
    // A generator that carried noise or phase state over from one call to the next would fail
    // here.
    EXPECT_TRUE(sameBits(GetParam().generate(), GetParam().generate()));
}

TEST_P(CatalogClip, StartsAndEndsWithoutAClick) {
    const Samples s = GetParam().generate();
    ASSERT_FALSE(s.empty());
    EXPECT_LT(std::abs(s.front()), 1e-3f);
    EXPECT_LT(std::abs(s.back()), 1e-3f);
}

// Test names keep only letters and digits and must be unique, so two sounds whose names differ
// only in spaces or punctuation would clash.
INSTANTIATE_TEST_SUITE_P(AllSounds, CatalogClip, testing::ValuesIn(everyCatalogSound()),
                         [](const auto& info) { return soundtest::testName(info.param.name); });

TEST(MenuClips, PlaceholderChimeIsShortAndAudible) {
    const Samples chime = sounds::newSoundChime();
    expectPlayable(chime, 0.3f, 2.0f);
    EXPECT_TRUE(sameBits(chime, sounds::newSoundChime()));
}

TEST(MenuClips, EmptySoundIsShortSilence) {
    const Samples empty = sounds::emptySound();
    ASSERT_FALSE(empty.empty());
    EXPECT_LE(empty.size(), static_cast<size_t>(sounds::kSampleRate / 2));
    EXPECT_EQ(peakOf(empty), 0.0f);
}

TEST(MenuClips, BackgroundMusicLoopsWithoutASeam) {
    const Samples music = sounds::backgroundMusic();
    expectPlayable(music, 8.0f, 16.0f);
    EXPECT_TRUE(sameBits(music, sounds::backgroundMusic()));
    // Across the loop point the wave bends no more sharply than it typically does inside the
    // music: a note cut at the end, or a tail missing at the start, would bend it sharply.
    auto bend = [&](size_t i) { // i-1, i, i+1 taken around the loop
        const size_t n = music.size();
        // The second difference: zero on a straight line, large at a kink. Adding n before
        // subtracting 1 keeps the unsigned index from wrapping: with n = 5, i = 0 takes samples 1
        // and 4.
        return std::abs(music[(i + 1) % n] - 2.0f * music[i] + music[(i + n - 1) % n]);
    };
    std::vector<float> bends;
    // The first and last samples are left out because their bends span the loop point, the very
    // thing being judged.
    for (size_t i = 1; i + 1 < music.size(); ++i)
        bends.push_back(bend(i));
    // Only the middle element has to be in place, so a full sort is not needed. The median keeps a
    // few sharp attacks from raising the limit.
    std::nth_element(bends.begin(), bends.begin() + bends.size() / 2, bends.end());
    const float typical = bends[bends.size() / 2];
    // Both samples next to the loop point are tested, since each one's bend reaches across it.
    EXPECT_LE(bend(music.size() - 1), 2.0f * typical);
    EXPECT_LE(bend(0), 2.0f * typical);
    const float seconds = static_cast<float>(music.size()) / sounds::kSampleRate;
    EXPECT_GT(soundtest::rmsAt(music, seconds - 0.05f, 0.05f), 0.01f)
        << "the loop should not fall silent before it starts again";
}

TEST(SceneSounds, SynthesisOnSeveralCoresMatchesOneByOne) {
    const auto scene = sounds::synthesizeSceneSounds();
    const auto& defaults = sounds::defaultCatalogSounds();
    const auto& secrets = sounds::secretCatalogSounds();
    // The loops below index both lists together, so the sizes must match first. Result i must
    // belong to table entry i, whichever core finishes first.
    ASSERT_EQ(scene.defaultCatalog.size(), defaults.size());
    ASSERT_EQ(scene.secretCatalog.size(), secrets.size());
    for (size_t i = 0; i < defaults.size(); ++i)
        EXPECT_TRUE(sameBits(scene.defaultCatalog[i], defaults[i].generate())) << defaults[i].name;
    for (size_t i = 0; i < secrets.size(); ++i)
        EXPECT_TRUE(sameBits(scene.secretCatalog[i], secrets[i].generate())) << secrets[i].name;
    EXPECT_TRUE(sameBits(scene.newSound, sounds::newSoundChime()));
    EXPECT_TRUE(sameBits(scene.empty, sounds::emptySound()));
    EXPECT_TRUE(sameBits(scene.music, sounds::backgroundMusic()));
}
