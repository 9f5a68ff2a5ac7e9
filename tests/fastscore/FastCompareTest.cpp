/*
 * Holds the fast scoring path to the results of the dense distance matrix: score, shift, records
 * and single distances must agree exactly. Sounds are generated from fixed seeds and analysed
 * once, and both paths then score that same analysis. Accuracy and difficulty are globals shared
 * by the whole process, so tests that change them hold a SharedStateGuard, and accuracy is set
 * before analyse() is called because the analysis depends on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/AnalysisFixtures.h"
#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"
#include "analysis/fast/FastDistances.h"

using Accuracy = Globals::Accuracy;
using Difficulty = Globals::Difficulty;

namespace {

constexpr int kRate = 44100;

struct Sound {
    std::vector<float> samples; // interleaved
    int channels = 1;
};

// A rising tone starting after `delay` samples, with noise of the given level.
Sound chirp(double seconds, int delay, float noise, unsigned seed) {
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::mt19937 rng(seed);
    std::normal_distribution<float> hiss(0.0f, 1.0f);
    Sound s;
    s.samples.resize(n);
    // Counted in cycles and summed sample by sample, so the tone rises without jumps. It starts at
    // 300 Hz and reaches 2800 Hz after one second; the slow second sine moves its level between
    // 0.08 and 0.4.
    double phase = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        float v = 0.0f;
        if (static_cast<int>(t) >= delay) {
            const double f = 300.0 + 2500.0 * static_cast<double>(t - delay) / kRate;
            phase += f / kRate;
            v = 0.4f * static_cast<float>(std::sin(2.0 * std::numbers::pi * phase) *
                                          (0.6 + 0.4 * std::sin(t * 0.0007)));
        }
        // The noise covers the delay too, so the time before the tone is quiet but not digitally
        // silent unless the level is 0.
        s.samples[t] = v + noise * hiss(rng);
    }
    return s;
}

Sound noise(double seconds, unsigned seed) {
    // A delay of 2^30 samples is over six hours, so the tone never starts and only the noise is
    // left.
    return chirp(seconds, 1 << 30, 0.3f, seed);
}
Sound silence(double seconds) {
    return {std::vector<float>(static_cast<std::size_t>(seconds * kRate)), 1};
}

// Two channels of different content and an odd trailing value.
Sound stereo(double seconds) {
    const Sound left = chirp(seconds, 0, 0.02f, 5), right = noise(seconds, 6);
    Sound s{{}, 2};
    for (std::size_t t = 0; t < left.samples.size(); ++t) {
        s.samples.push_back(left.samples[t]);
        s.samples.push_back(right.samples[t]);
    }
    // Makes the count odd: one second gives 2 * 44100 + 1 values, which no whole number of stereo
    // frames can hold.
    s.samples.push_back(0.9f);
    return s;
}

struct Analysed {
    Spectrogram original, mimic;
    // Filled from the original alone and shared by pointer with each CompareScript that scores
    // this pair.
    std::shared_ptr<std::vector<Amplitudes>> loudness = std::make_shared<std::vector<Amplitudes>>();
};

Analysed analyse(const Sound& original, const Sound& mimic) {
    Analysed a;
    const auto frames = [](const Sound& s) {
        // Integer division drops an incomplete last frame: 88201 values in two channels are 44100
        // frames.
        return static_cast<int32_t>(s.samples.size() / static_cast<std::size_t>(s.channels));
    };
    a.original = FFTAudio().GetFullSpectrumThreadedTask(original.samples, original.channels,
                                                        frames(original), 0.0f, true, *a.loudness);
    // Must come before any scoring, since CompareScript and FastDistances are handed this list as
    // it is.
    sortLoudestFirst(*a.loudness);
    a.mimic = FFTAudio().GetFullSpectrumThreadedTask(mimic.samples, mimic.channels, frames(mimic),
                                                     0.0f, false);
    return a;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; it also lets identical NaNs match, which ==
// never does.
bool sameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

void expectSameRecords(const std::vector<MatchedData>& fast, const std::vector<MatchedData>& dense,
                       const std::string& where) {
    ASSERT_EQ(fast.size(), dense.size()) << where;
    for (std::size_t i = 0; i < fast.size(); ++i) {
        const MatchedData &f = fast[i], &d = dense[i];
        // Stops at the first record that differs, since one early difference could otherwise flood
        // the output. It leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(f.origIndex == d.origIndex && f.mimicIndex == d.mimicIndex &&
                    f.scoreRound == d.scoreRound && f.matched == d.matched &&
                    sameBits(f.scoreVal, d.scoreVal) && sameBits(f.scorePenalty, d.scorePenalty) &&
                    sameBits(f.normAmp, d.normAmp))
            << where << ": record " << i << " round " << f.scoreRound << " vs " << d.scoreRound
            << ", mimic " << f.mimicIndex << " vs " << d.mimicIndex;
    }
}

// Scores the pair both ways at every difficulty (and one outside the enumeration).
void expectFastEqualsDense(const Analysed& a, const std::string& name) {
    // Built once outside the loop: the same matrix serves every difficulty, while the fast path
    // starts again from the spectrograms each time.
    const DistanceMatrix dense = CompareScript::compareDistanceMatrix(a.original, a.mimic);
    for (int d : {0, 1, 2, 7}) {
        Globals::difficulty = static_cast<Difficulty>(d);
        const std::string where = name + " at accuracy " + Globals::nameOf(Globals::accuracy) +
                                  ", difficulty " + std::to_string(d);
        // Each path has its own script, because the shift is read back from the script after
        // scoring and must come from that path alone.
        CompareScript slow(a.loudness), fast(a.loudness);
        // One record for each frame of the original, sized before the call.
        std::vector<MatchedData> slowRecords(a.original.frames()), fastRecords(a.original.frames());
        const float slowScore = static_cast<float>(
            slow.calculateScoreFromDistanceMatrixV2(dense, nullptr, nullptr, slowRecords));
        const float fastScore = fast.compareSounds(a.original, a.mimic, fastRecords);
        // Compared by bytes, so that a difference in the last bit fails the test.
        EXPECT_EQ(std::memcmp(&slowScore, &fastScore, sizeof(float)), 0)
            << where << ": " << fastScore << " vs " << slowScore;
        EXPECT_EQ(fast.shift, slow.shift) << where;
        expectSameRecords(fastRecords, slowRecords, where);
    }
}

struct Pair {
    const char* name;
    Sound original, mimic;
};

} // namespace

TEST(FastScore, SameScoreShiftAndRecordsAsTheDenseMatrixOnEveryInput) {
    fixtures::SharedStateGuard guard;
    // The pairs reach the edges of the method: silence on either side, great differences in
    // length, and too little sound. A frame needs 1024 samples and one hop, so the frameless
    // imitation, with at most 1024 samples, has none.
    const std::vector<Pair> pairs = {
        {"delayed noisy imitation", chirp(1.5, 0, 0.01f, 1), chirp(2.0, 9000, 0.08f, 2)},
        {"unrelated noise", noise(1.2, 3), noise(1.4, 4)},
        {"silent original", silence(1.0), chirp(1.0, 0, 0.02f, 5)},
        {"silent imitation", chirp(1.0, 0, 0.02f, 6), silence(1.2)},
        {"stereo original", stereo(1.0), chirp(1.1, 2000, 0.05f, 7)},
        {"imitation much longer", chirp(0.5, 0, 0.01f, 8), chirp(3.0, 30000, 0.05f, 9)},
        {"imitation shorter", chirp(1.5, 0, 0.01f, 10), chirp(0.6, 0, 0.05f, 11)},
        {"one-frame original", chirp(1.0, 0, 0.0f, 12), chirp(0.5, 0, 0.0f, 13)},
        {"frameless imitation", chirp(0.8, 0, 0.01f, 14), chirp(1024.0 / kRate, 0, 0.1f, 15)},
    };
    for (Accuracy accuracy : {Accuracy::Basic, Accuracy::Standard, Accuracy::Detailed}) {
        Globals::accuracy = accuracy;
        for (const Pair& p : pairs) {
            // Works on a copy, because the cut below depends on the accuracy and the next accuracy
            // needs the full sound again.
            Pair pair = p;
            if (std::string(p.name) == "one-frame original") // N + H samples make one frame
                pair.original.samples.resize(1024 +
                                             Globals::hopDistances[static_cast<int>(accuracy)]);
            expectFastEqualsDense(analyse(pair.original, pair.mimic), pair.name);
        }
    }
}

TEST(FastScore, LongestRecordingsAtTheFinestAccuracyScoreAsTheDenseMatrix) {
    fixtures::SharedStateGuard guard;
    Globals::accuracy = Accuracy::Detailed;
    // The largest input here: 441000 samples on each side, with the imitation's tone starting
    // about 0.45 s late.
    expectFastEqualsDense(analyse(chirp(10.0, 0, 0.01f, 20), chirp(10.0, 20000, 0.06f, 21)),
                          "10 s against 10 s");
}

TEST(FastScore, EveryDistanceEqualsThePairByPairSum) {
    fixtures::SharedStateGuard guard;
    Globals::accuracy = Accuracy::Standard;
    const Analysed a = analyse(chirp(1.0, 0, 0.02f, 30), chirp(1.3, 4000, 0.05f, 31));
    const DistanceMatrix dense = CompareScript::compareDistanceMatrix(a.original, a.mimic);
    const DistanceMatrix full = fastscore::fullDistanceMatrix(a.original, a.mimic);
    // Asked for single distances below, where the full matrix is computed as a whole; both must
    // give the dense values.
    const fastscore::FastDistances lazy(a.original, a.mimic, *a.loudness, Difficulty::Easy);
    ASSERT_EQ(full.rows(), dense.rows());
    ASSERT_EQ(full.cols(), dense.cols());
    std::mt19937 rng(1);
    for (std::size_t i = 0; i < dense.rows(); ++i)
        for (std::size_t j = 0; j < dense.cols(); ++j) {
            ASSERT_TRUE(sameBits(full(i, j), dense(i, j))) << i << "," << j;
            // Random positions, some of them repeated, check that a distance does not depend on
            // the order in which distances are asked for. The fixed seed makes a failure
            // repeatable.
            const std::size_t r = rng() % dense.rows(), c = rng() % dense.cols();
            ASSERT_TRUE(sameBits(lazy(r, c), dense(r, c))) << r << "," << c;
        }
}

// A mimic analysed at another frame length: the diagrams' matrix compares the bins both frames
// hold, as the pair-by-pair distance does, and reads nothing beyond the shorter frame.
TEST(FastScore, FullMatrixOfFramesOfUnequalLengthIsThePairByPairOne) {
    // 200 lies beyond a frame of 128, so the longer frames hold content that the shorter ones have
    // no bin for.
    const Spectrogram longFrames = fixtures::oneHot({3, 40, 200, -1, 7}, 256);
    const Spectrogram shortFrames = fixtures::oneHot({3, 100, -1}, 128);
    // Both orders are tried, since either side can be the shorter one. Rows follow the first
    // spectrogram and columns the second.
    for (const auto& [x, y] : {std::pair{&longFrames, &shortFrames}, {&shortFrames, &longFrames}}) {
        const DistanceMatrix dense = CompareScript::compareDistanceMatrix(*x, *y);
        const DistanceMatrix full = fastscore::fullDistanceMatrix(*x, *y);
        ASSERT_EQ(full.rows(), x->frames());
        ASSERT_EQ(full.cols(), y->frames());
        for (std::size_t i = 0; i < dense.rows(); ++i)
            for (std::size_t j = 0; j < dense.cols(); ++j)
                EXPECT_TRUE(sameBits(full(i, j), dense(i, j))) << i << "," << j;
    }
}

// Several players' comparisons run at once on worker threads and share the task pool.
TEST(FastScore, ConcurrentComparisonsGiveTheSameResults) {
    fixtures::SharedStateGuard guard;
    // Set before the threads start and left alone until they are joined, since the comparisons
    // share these globals.
    Globals::accuracy = Accuracy::Detailed;
    Globals::difficulty = Difficulty::Medium;
    const Sound original = chirp(2.0, 0, 0.01f, 40);
    std::vector<Analysed> players;
    // The players differ in delay (0, 3000, 6000 and 9000 samples) and in noise, so results that
    // got mixed up between threads would show.
    for (unsigned p = 0; p < 4; ++p)
        players.push_back(analyse(original, chirp(2.0, 3000 * p, 0.05f, 41 + p)));
    std::vector<std::vector<MatchedData>> expected(4), got(4);
    std::vector<float> expectedScore(4), gotScore(4);
    for (int p = 0; p < 4; ++p) {
        expected[p].resize(players[p].original.frames());
        // The expected results come from the dense path, one player after another, before any
        // thread exists.
        expectedScore[p] =
            CompareScript(players[p].loudness)
                .compareSoundsDense(players[p].original, players[p].mimic, expected[p]);
    }
    std::vector<std::thread> threads;
    // The index is captured by value because the loop variable changes while the threads run.
    for (int p = 0; p < 4; ++p)
        threads.emplace_back([&, p] {
            // Resizes only this player's own vector; the outer vectors already have their final
            // size, so no thread moves what another is using.
            got[p].resize(players[p].original.frames());
            gotScore[p] = CompareScript(players[p].loudness)
                              .compareSounds(players[p].original, players[p].mimic, got[p]);
        });
    // The results may be read only after the joins, which also keep the captured locals alive for
    // as long as the threads need them.
    for (std::thread& t : threads)
        t.join();
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(gotScore[p], expectedScore[p]) << "player " << p;
        expectSameRecords(got[p], expected[p], "player " + std::to_string(p));
    }
}
