/*
 * Scores hand-made and synthesised spectrograms against each other and checks scores, alignment
 * and per-frame records number by number. Most tests go through compare(), which runs one
 * comparison with an explicit loudness list; the last two call the alignment and pairing steps
 * directly on a small distance matrix. The difficulty comes from shared state, so a test that sets
 * it does so before comparing and holds a SharedStateGuard to put it back. Where equality is
 * exact, the expected value repeats the same float and double steps as the scoring.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "AnalysisFixtures.h"
#include "analysis/AnalysisLog.h"
#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"

using fixtures::distinctFrames;
using fixtures::equalLoudness;
using fixtures::loudness;
using fixtures::oneHot;
using fixtures::SharedStateGuard;
using Difficulty = Globals::Difficulty;

namespace {

// Widened from a float, so casting it back gives exactly 99.999f and the top score can be checked
// with EXPECT_EQ.
constexpr double kMax = static_cast<double>(99.999f);
// The order matters: the empty-imitation test pairs these by index with its penalties 48, 56 and
// 64.
const Difficulty kDifficulties[] = {Difficulty::Easy, Difficulty::Medium, Difficulty::Hard};

struct Outcome {
    float score;
    int32_t shift;
    std::vector<MatchedData> records;
};

// Each call builds its own script, so no state carries over from one comparison to the next. The
// records must be sized to the original's frames beforehand, and shift is read only after
// compareSounds has run.
Outcome compare(const Spectrogram& original, const Spectrogram& mimic,
                std::shared_ptr<const std::vector<Amplitudes>> amps) {
    CompareScript script(std::move(amps));
    Outcome out{0.0f, 0, std::vector<MatchedData>(original.frames())};
    out.score = script.compareSounds(original, mimic, out.records);
    out.shift = script.shift;
    return out;
}

// A dense matrix filled from a function, for hand-made distance cases.
template <class F> DistanceMatrix matrixOf(size_t rows, size_t cols, F distance) {
    // Each cell is assigned, so the cases do not depend on what a new matrix holds.
    DistanceMatrix m(rows, cols);
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < cols; ++j)
            m(i, j) = distance(i, j);
    return m;
}

} // namespace

TEST(DifferenceSum, RoundsEachValueToFloatAndStopsAtAShortSecondFrame) {
    // Bin by bin the differences are 0, 0.25 and 0.5, which add up to 0.75.
    const std::vector<double> a = {0.1, 0.5, 0.25}, b = {0.1 + 1e-12, 0.25, 0.75};
    // 0.1 and 0.1 + 1e-12 are the same float, so that bin adds exactly nothing.
    EXPECT_EQ(CompareScript::differenceSum(a, b), 0.75);
    std::vector<std::string> log;
    // The sink refers to the local log, so it is taken off again before the test ends. The second
    // frame has two values: the third bin is left out, the sum is 0.1f + 0.5, and one message is
    // logged.
    analysis::setDebugSink([&](const std::string& m) { log.push_back(m); });
    EXPECT_EQ(CompareScript::differenceSum(a, std::vector<double>{0.0, 0.0}),
              static_cast<double>(0.1f) + 0.5);
    analysis::setDebugSink({});
    EXPECT_EQ(log.size(), 1u);
}

TEST(CompareScript, SelfComparisonScoresTopWithRoundOnePairsOnTheDiagonal) {
    SharedStateGuard guard;
    // With 100 different one-hot frames, a frame is 0 from itself and 2 from each other one, so
    // only pairs on the diagonal are free of penalty.
    const Spectrogram s = oneHot(distinctFrames(100));
    for (Difficulty d : kDifficulties) {
        Globals::difficulty = d;
        const Outcome out = compare(s, s, equalLoudness(100));
        SCOPED_TRACE(Globals::nameOf(d));
        EXPECT_EQ(out.score, static_cast<float>(kMax));
        EXPECT_EQ(out.shift, 0);
        for (int i = 0; i < 100; ++i) {
            const MatchedData& m = out.records[i];
            const bool cut = i <= 4 || i >= 96; // 5 frames cut at the start, 4 at the end
            EXPECT_EQ(m.matched, !cut) << i;
            EXPECT_EQ(m.scoreRound, cut ? 0 : 1) << i;
            if (!cut) {
                EXPECT_EQ(m.origIndex, i);
                EXPECT_EQ(m.mimicIndex, i);
                EXPECT_EQ(m.scorePenalty, 0.0);
                // Loudness is shared out among the frames left after the cut: 100 - 5 - 4 = 91
                // equal parts.
                EXPECT_DOUBLE_EQ(m.normAmp, 1.0 / 91);
            }
        }
    }
}

TEST(CompareScript, SelfComparisonOfARealSoundScoresTop) {
    SharedStateGuard guard;
    std::vector<float> sound;
    // Four tones of 11025 samples, at 0.01 to 0.04 cycles per sample, so the sound changes over
    // time and peaks near bins 10, 20, 31 and 41 of a 1024-sample window.
    for (int part = 0; part < 4; ++part) {
        auto t = fixtures::tone(0.01 * (part + 1), 11025);
        sound.insert(sound.end(), t.begin(), t.end());
    }
    auto amps = std::make_shared<std::vector<Amplitudes>>();
    FFTAudio fft;
    const Spectrogram s = fft.GetFullSpectrumThreadedTask(
        sound, 1, static_cast<int32_t>(sound.size()), 1.0f, true, *amps);
    // The extraction lists its records in frame order, while the fixtures hand the script a list
    // sorted loudest first, so this one is sorted the same way.
    sortLoudestFirst(*amps);
    EXPECT_EQ(compare(s, s, amps).score, static_cast<float>(kMax));
    // A steady tone near bin 205, far from the four peaks above. It is extracted as a mimic, so
    // amps still describes only the original.
    const Spectrogram other = fft.GetFullSpectrumThreadedTask(
        fixtures::tone(0.2, sound.size()), 1, static_cast<int32_t>(sound.size()), 1.0f, false);
    EXPECT_LT(compare(s, other, amps).score, 10.0f);
}

TEST(CompareScript, EmptyImitationScoresZeroWithTheFixedPenalty) {
    SharedStateGuard guard;
    const Spectrogram original = oneHot(distinctFrames(30));
    const double penalties[] = {48, 56, 64};
    for (int d = 0; d < 3; ++d) {
        Globals::difficulty = kDifficulties[d];
        // With no frames to pair, each checked frame is charged in full yet still flagged as
        // matched, with round 0. On Easy that gives 32 - 48, below zero, and the score stops at 0.
        const Outcome out = compare(original, Spectrogram(), equalLoudness(30));
        EXPECT_EQ(out.score, 0.0f);
        for (int i = 1; i < 29; ++i) { // frame 0 is cut at the start
            EXPECT_TRUE(out.records[i].matched);
            EXPECT_EQ(out.records[i].scoreRound, 0);
            EXPECT_EQ(out.records[i].scorePenalty, penalties[d]);
        }
    }
}

TEST(CompareScript, ShortOriginalHasNoEdgesCut) {
    SharedStateGuard guard;
    Globals::difficulty = Difficulty::Easy;
    const Spectrogram s = oneHot(distinctFrames(19));
    // A cut frame stays unmatched, as the self-comparison shows, so matched being set on all 19
    // records means that none was cut, although the imitation is empty.
    const Outcome out = compare(s, Spectrogram(), equalLoudness(19));
    for (const MatchedData& m : out.records)
        EXPECT_TRUE(m.matched);
}

TEST(CompareScript, LeadingSilenceIsAlignedAway) {
    SharedStateGuard guard;
    Globals::difficulty = Difficulty::Easy;
    const std::vector<int> body = distinctFrames(60);
    for (int k : {2, 5, 9}) {
        std::vector<int> mimicBins(k, -1); // k silent frames first
        mimicBins.insert(mimicBins.end(), body.begin(), body.end());
        const Outcome out = compare(oneHot(body), oneHot(mimicBins), equalLoudness(60));
        SCOPED_TRACE(k);
        EXPECT_EQ(out.shift, k);
        for (const MatchedData& m : out.records)
            if (m.scoreRound > 0) {
                EXPECT_GE(m.mimicIndex, k - 1);
            }
        // mimicIndex counts from the mimic's real first frame, silence included: with k = 5,
        // original frame 30 pairs with mimic frame 35.
        EXPECT_EQ(out.records[30].mimicIndex, 30 + k);
    }
}

TEST(CompareScript, LongTailOfTheMimicIsCharged) {
    SharedStateGuard guard;
    Globals::difficulty = Difficulty::Easy;
    // R = 100, C = 200: the original sits at frame 60, leaving T = 40 frames after it.
    const std::vector<int> body = distinctFrames(100);
    // 60 silent frames, the 100 of the body, then silence up to 200, so the body ends at frame 159
    // and frames 160 to 199 are the tail.
    std::vector<int> mimicBins(60, -1);
    mimicBins.insert(mimicBins.end(), body.begin(), body.end());
    mimicBins.resize(200, -1);
    const Outcome out = compare(oneHot(body), oneHot(mimicBins), equalLoudness(100));
    EXPECT_EQ(out.shift, 60);
    // Of the 40 tail frames 10 are free, and the other 30 cost 30 * 2 / 100 = 0.6. The body itself
    // costs nothing, so the score is (32 - 0.6) * 3.125 = 98.125. The float steps are kept because
    // the score is compared exactly.
    const double tail = static_cast<double>(30.0f * 2.0f * (1.0f / 100.0f)); // X = 40 - 10
    EXPECT_NEAR(tail, 0.6, 1e-6);
    EXPECT_EQ(out.score, static_cast<float>((32.0 - tail) * 0.03125 * 100.0));
}

TEST(CompareScript, LoudFramesWeighThreeQuartersOfTheScore) {
    SharedStateGuard guard;
    Globals::difficulty = Difficulty::Easy;
    // Frames 0-4 (loud) are imitated exactly, frames 5-9 (quiet) not at all.
    const Spectrogram original = oneHot(distinctFrames(10));
    const Spectrogram mimic = oneHot(distinctFrames(5));
    const Outcome out = compare(original, mimic, loudness({3, 3, 3, 3, 3, 1, 1, 1, 1, 1}));
    // Loudness share of the missing frames 1/4, count share 1/2: 48 * (3/16 + 1/8) = 15.
    EXPECT_NEAR(out.score, (32.0 - 15.0) * 3.125, 1e-4);
    EXPECT_DOUBLE_EQ(out.records[0].normAmp, 3.0 / 20);
    EXPECT_DOUBLE_EQ(out.records[9].normAmp, 1.0 / 20);
}

TEST(CompareScript, UnknownDifficultyRunsNoRound) {
    SharedStateGuard guard;
    // A value outside the three known difficulties. The sounds are identical, so only the lack of
    // matching rounds can bring the score to 0; each checked frame gets the penalty 64, the same
    // as on Hard.
    Globals::difficulty = static_cast<Difficulty>(7);
    const Spectrogram s = oneHot(distinctFrames(40));
    const Outcome out = compare(s, s, equalLoudness(40));
    EXPECT_EQ(out.score, 0.0f);
    for (int i = 2; i < 39; ++i) {
        EXPECT_EQ(out.records[i].scoreRound, 0);
        EXPECT_EQ(out.records[i].scorePenalty, 64.0);
    }
}

TEST(CompareScript, ScoresAreAlwaysNumbers) {
    SharedStateGuard guard;
    Globals::difficulty = Difficulty::Easy;
    const Spectrogram silent = oneHot(std::vector<int>(30, -1));
    const Spectrogram sound = oneHot(distinctFrames(30));

    // A silent original has nothing to imitate, as one without frames: no imitation scores.
    for (const Spectrogram* imitation : {&silent, &sound}) {
        // The loudness sums to 0 here, so a plain division would give 0 / 0; the share must come
        // out as 0 instead. Silence against silence would otherwise look like a perfect match.
        const Outcome out = compare(silent, *imitation, loudness(std::vector<double>(30, 0.0)));
        EXPECT_EQ(out.score, 0.0f);
        EXPECT_EQ(out.records[10].normAmp, 0.0);
    }

    // An original too short to analyse scores nothing, whatever the imitation.
    EXPECT_EQ(compare(Spectrogram(), Spectrogram(), equalLoudness(0)).score, 0.0f);
    EXPECT_EQ(compare(Spectrogram(), sound, equalLoudness(0)).score, 0.0f);

    // Loudness that is not a number cannot produce a score that is not one.
    std::vector<double> amps(30, 1.0);
    // One bad frame is enough: the same sounds with 1.0 here would score the top value.
    amps[12] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(compare(sound, sound, loudness(amps)).score, 0.0f);
}

TEST(CompareScript, ReadsTheSharedLoudnessListUnlessGivenOne) {
    SharedStateGuard guard;
    Globals::difficulty = Difficulty::Easy;
    const Spectrogram s = oneHot(distinctFrames(30));
    // The list is in place before the script is constructed, here and below, so the test holds
    // whether the script picks it up then or while comparing.
    Globals::originalAmpList = equalLoudness(30);
    CompareScript script;
    std::vector<MatchedData> records(30);
    EXPECT_EQ(script.compareSounds(s, s, records), static_cast<float>(kMax));
    // Without any record for the original's frames nothing counts: 0, not a perfect score.
    Globals::originalAmpList = std::make_shared<std::vector<Amplitudes>>();
    CompareScript empty;
    // Swallows whatever is logged during the comparison without loudness records.
    analysis::setDebugSink([](const std::string&) {});
    EXPECT_EQ(empty.compareSounds(s, s, records), 0.0f);
    analysis::setDebugSink({});
}

TEST(FindAlignment, MedianOfAtLeastThreeForwardVotes) {
    SharedStateGuard guard;
    struct Case {
        std::vector<int> offsets; // per original frame its mimic offset, -1 for none
        int32_t expected;
    };
    const Case cases[] = {
        {{4, 4, -1, -1, -1}, 0}, // two votes are not enough
        {{4, 4, 6, -1, -1}, 4},  // median of 6 4 4
        {{1, 2, 7, 9, -1}, 2},   // even count: the smaller middle value (9 7 2 1 -> 2)
        {{3, 3, 3, 3, 3}, 3},
    };
    for (const Case& c : cases) {
        const size_t rows = c.offsets.size(), cols = 20;
        // Each voting row has a single cell below the 0.75 limit. Offset -1 must be tested first:
        // converted to size_t it would wrap round, and row 2, for example, would match column 1.
        const DistanceMatrix m = matrixOf(rows, cols, [&](size_t i, size_t j) {
            return c.offsets[i] >= 0 && j == i + c.offsets[i] ? 0.5 : 1.0;
        });
        CompareScript script(equalLoudness(rows));
        std::vector<uint8_t> usedOrig(rows, 0), usedMimic(cols, 0);
        EXPECT_EQ(script.FindAlignment(m, usedOrig, usedMimic, 5, 20, 0.75f), c.expected);
    }
}

TEST(SearchForMatchesAlignShift, OffsetWeightingRanksAndTiesGoForwardAndNear) {
    SharedStateGuard guard;
    Globals::difficulty = Difficulty::Easy;
    // One original frame at 5 (record list of 10); candidates around it.
    struct Case {
        std::vector<std::pair<size_t, double>> candidates; // mimic frame, distance
        int32_t chosen;
    };
    // A candidate k frames away has its distance multiplied by 1 + k / 10. In the second case 0.4
    // becomes 0.48 at frame 7 and 0.44 at frame 4; in the third, 0.5 stays 0.5 at frame 5 while
    // 0.2 becomes 0.26 at frame 8.
    const Case cases[] = {
        {{{6, 0.4}, {4, 0.4}}, 6}, // same offset, same distance: forward wins
        {{{7, 0.4}, {4, 0.4}}, 4}, // nearer wins at equal distance
        {{{5, 0.5}, {8, 0.2}}, 8}, // much closer in distance outweighs the offset
        {{{5, 0.9}}, -1},          // above the threshold
    };
    for (const Case& c : cases) {
        // The row is ignored because only original frame 5 is open. Columns that are not
        // candidates get 5.0, far above the limit of 0.75.
        const DistanceMatrix m = matrixOf(10, 12, [&](size_t, size_t j) {
            for (auto [x, d] : c.candidates)
                if (x == j) return d;
            return 5.0;
        });
        CompareScript script(equalLoudness(10));
        // 1 marks a frame as taken, so clearing entry 5 leaves the search one original frame to
        // place.
        std::vector<uint8_t> usedOrig(10, 1), usedMimic(12, 0);
        usedOrig[5] = 0;
        std::vector<MatchedData> records(10);
        const double sum = script.SearchForMatchesAlignShift(m, usedOrig, usedMimic, 3, 4, 0.75f,
                                                             2.0f, 1.0f, records, 0);
        if (c.chosen < 0) {
            EXPECT_FALSE(records[5].matched);
            EXPECT_EQ(sum, 0.0);
            continue;
        }
        const int k = std::abs(c.chosen - 5);
        // Follows the order of the float operations in the weighting, since scoreVal is compared
        // exactly.
        const double w = m(5, c.chosen) * static_cast<double>(1.0f + k / 10.0f * 1.0f);
        EXPECT_EQ(records[5].mimicIndex, c.chosen);
        EXPECT_EQ(records[5].scoreRound, 3);
        EXPECT_EQ(records[5].scoreVal, w);
        // The weighted distance is rounded to float before the factor 2 is applied: 0.26 at frame
        // 8 gives about 0.52.
        EXPECT_EQ(records[5].scorePenalty, static_cast<double>(static_cast<float>(w) * 2.0f));
        EXPECT_EQ(sum, records[5].scorePenalty);
        // Both sides must be marked as taken, or a later round could pair them again.
        EXPECT_TRUE(usedOrig[5] && usedMimic[c.chosen]);
    }
}
