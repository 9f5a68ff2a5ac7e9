/*
 * Runs the same spectrum extraction with a limit of one thread and of eight, then compares the two
 * results bit for bit at three accuracy settings. The test sound mixes a tone, noise and silence,
 * and each run uses its own FFTAudio, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "analysis/AnalysisFixtures.h"
#include "analysis/FFTAudio.h"
#include "engine/Parallel.h"

namespace {

struct Extracted {
    Spectrogram frames;
    std::vector<Amplitudes> loudness;
    double lastAmp = 0.0;
};

Extracted extractOnThreads(const std::vector<float>& samples, int threads) {
    // The limit must be made before the extraction starts and live until it returns, hence a named
    // local and not a temporary.
    const engine::ThreadLimit limit(static_cast<std::size_t>(threads));
    Extracted e;
    FFTAudio fft;
    e.frames = fft.GetFullSpectrumThreadedTask(samples, 1, static_cast<int32_t>(samples.size()),
                                               0.0f, true, e.loudness);
    e.lastAmp = fft.amp;
    return e;
}

} // namespace

// Frames are transformed in parallel chunks: the spectrogram, the loudness records (in frame
// order) and the last frame's total must not depend on how many threads took part.
TEST(ParallelExtraction, GivesTheSameBitsOnOneThreadAsOnMany) {
    fixtures::SharedStateGuard guard;
    std::mt19937 rng(9);
    std::normal_distribution<float> hiss(0.0f, 0.2f);
    std::vector<float> sound = fixtures::tone(0.013, 3 * 44100);
    for (std::size_t t = 0; t < sound.size(); ++t)
        sound[t] = t > 60000 && t < 70000 ? 0.0f : sound[t] + hiss(rng); // a silent stretch too
    for (const auto accuracy :
         {Globals::Accuracy::Basic, Globals::Accuracy::Standard, Globals::Accuracy::Detailed}) {
        Globals::accuracy = accuracy;
        const Extracted one = extractOnThreads(sound, 1);
        const Extracted many = extractOnThreads(sound, 8);
        // Enough frames are needed for eight threads to have work to share.
        ASSERT_GT(one.frames.frames(), 64u);
        ASSERT_EQ(one.frames.frames(), many.frames.frames());
        // memcmp reads the length of the first spectrogram from both, which is why the frame
        // counts are asserted equal beforehand.
        EXPECT_EQ(std::memcmp(one.frames.values().data(), many.frames.values().data(),
                              one.frames.values().size() * sizeof(double)),
                  0);
        ASSERT_EQ(one.loudness.size(), one.frames.frames());
        ASSERT_EQ(many.loudness.size(), one.loudness.size());
        for (std::size_t f = 0; f < one.loudness.size(); ++f) {
            // Each record's index must equal its position, which shows that chunks finishing out
            // of order did not reorder the records.
            EXPECT_EQ(many.loudness[f].index, static_cast<int32_t>(f));
            EXPECT_EQ(std::memcmp(&one.loudness[f].amp, &many.loudness[f].amp, sizeof(double)), 0)
                << "frame " << f;
        }
        EXPECT_EQ(one.lastAmp, one.loudness.back().amp);
        EXPECT_EQ(many.lastAmp, one.lastAmp);
    }
}
