#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AnalysisFixtures.h"
#include "analysis/CompareScript.h"

// Golden cases of the matching: one hand-made imitation per difficulty, with the pairs and the
// score worked out by hand from the rules of the matching. Every round pairs frames that only
// its own spread, threshold and penalty let through, so a change to any of them moves a pair
// or the score.
//
// The original has 64 frames, frame i a single peak in bin i, all of equal loudness. The
// imitation has 80 frames: frame j < 64 copies original frame j unless a swap below replaces
// it, frames 64 to 79 lie in a bin no original frame uses. A copy is 0 from its original and
// 2 from every other; an imitation at distance d (share 1 - d/2 in the original's bin, d/2 in
// the unused bin) is d from its original and 2 from every other. The distances are multiples
// of 1/32, so every distance, weight and penalty below is exact but those of round 1 (0.1).
//
// Worked out once for all three difficulties (R = 64 original frames, C = 80 mimic frames):
// - Edges: eO = trunc(64 × 0.05) = 3 cuts original frames 0-2 and 62-63 (i > 61); eM =
//   trunc(80 × 0.05) = 4 cuts mimic frames 0-3 and 77-79. n = 59 frames count (3 to 61).
// - Alignment: the 22 copies vote offset 0, four swaps vote their own offset: median 0, so
//   shift 0 and the window is mimic frames 0 to 63. T = 80 - 64 - 0 = 16 trailing frames are
//   shut out; X = T - eM = 12, tail f = 12 × m / 64 with m = 2, 4, 8.
// - Original frame 3 has its copy at mimic frame 3, which is cut, and no other imitation; by
//   round 9 every mimic frame within its widest spread is paired: it costs the fixed penalty.
// - Copies pair with their own frame in round 1 at distance 0 and cost 0.
// - A swap's original frames are 2 from every mimic frame but their imitations, so only the
//   rounds whose spread reaches k = second - first and whose threshold is above d can pair them,
//   and the first of those does. Its penalty is d × (1 + g) × the round's penalty multiplier, with
//   g = k / 64 × distance multiplier × 1.5 (Medium) or 2 (Hard).
// - Round 9 finds free only the frames of its own swaps and the copies of the cut frames
//   62-63, each 2 from every other original frame. A swap of k = 1 at 1.5 takes its
//   imitation, as 1.5 × (1 + g) < 2; the frames of a swap just beyond the widest spread each
//   take their own mimic frame at k = 0: 2 × 1 × 16 = 32.
// - Equal loudness: each counted frame weighs 0.75 / 59 + 0.25 × u, u the float nearest
//   1 / 59, so total = (sum of the penalties) / 59 to well within the score's precision.
//   score = (32 - total - f) × 3.125.

using Difficulty = Globals::Difficulty;

namespace {

constexpr int kOriginalFrames = 64;
constexpr int kMimicFrames = 80;
constexpr int kUnusedBin = 255;
constexpr int kUnpairedFrame = 3;

// Original frames `first` and `second` whose imitations sit in each other's place: mimic
// frame `second` imitates original `first` at `distance`, mimic frame `first` imitates
// original `second` at `distance`.
struct Swap {
    int first, second;
    double distance;
    bool pairedAcross; // each with its imitation; otherwise each with its own mimic frame
    int32_t round;     // the round that pairs both
    double penalty;    // of each of the two
};

struct Golden {
    Difficulty difficulty;
    double unpairedPenalty;
    std::vector<Swap> swaps;
    double score;
};

// Easy: A = trunc(64 × 0.1) = 6, B = trunc(64 × 0.2) = 12, Cs = trunc(64 × 0.3) = 19.
const Golden kEasy = {
    Difficulty::Easy,
    48.0,
    {
        // k = 5, round 1: just under its 0.75: 0.71875 × (1 + 5/64 × 0.5) × 0.1
        {27, 32, 0.71875, true, 1, 0.0746826171875},
        // k = 5, just over 0.75: round 2, not 1: 0.78125 × (1 + 5/64 × 0.75) × 1
        {29, 34, 0.78125, true, 2, 0.8270263671875},
        // k = 5, round 2: just under its 1.0: 0.96875 × (1 + 5/64 × 0.75) × 1
        {30, 35, 0.96875, true, 2, 1.0255126953125},
        // k = 6, one beyond A: round 3, not 1: 0.5 × (1 + 6/64 × 1) × 2
        {12, 18, 0.5, true, 3, 1.09375},
        // k = 11, round 3: just inside B, just under 1.0: 0.96875 × (1 + 11/64 × 1) × 2
        {15, 26, 0.96875, true, 3, 2.2705078125},
        // k = 5, just over 1.0: round 4, not 2: 1.03125 × (1 + 5/64 × 1) × 3
        {31, 36, 1.03125, true, 4, 3.33544921875},
        // k = 5, round 4: just under its 1.25: 1.21875 × (1 + 5/64 × 1) × 3
        {33, 38, 1.21875, true, 4, 3.94189453125},
        // k = 12, one beyond B: round 5, not 3: 0.5 × (1 + 12/64 × 1.5) × 3
        {4, 16, 0.5, true, 5, 1.921875},
        // k = 18, round 5: just inside Cs, just under 1.0: 0.96875 × (1 + 18/64 × 1.5) × 3
        {5, 23, 0.96875, true, 5, 4.13232421875},
        // k = 5, just over 1.25: round 6, not 4: 1.28125 × (1 + 5/64 × 1.5) × 8
        {37, 42, 1.28125, true, 6, 11.451171875},
        // k = 6, beyond A, over 1.0: round 6, not 3: 1.03125 × (1 + 6/64 × 1.5) × 8
        {13, 19, 1.03125, true, 6, 9.41015625},
        // k = 11, round 6: just inside B, just under 1.5: 1.46875 × (1 + 11/64 × 1.5) × 8
        {17, 28, 1.46875, true, 6, 14.779296875},
        // k = 12, beyond B, over 1.0: round 7, not 5: 1.03125 × (1 + 12/64 × 2) × 4
        {8, 20, 1.03125, true, 7, 5.671875},
        // k = 18, round 7: just inside Cs, just under 1.25: 1.21875 × (1 + 18/64 × 2) × 4
        {6, 24, 1.21875, true, 7, 7.6171875},
        // k = 12, beyond B, over 1.25: round 8, not 7: 1.28125 × (1 + 12/64 × 2) × 8
        {9, 21, 1.28125, true, 8, 14.09375},
        // k = 18, round 8: just inside Cs, just under 1.5: 1.46875 × (1 + 18/64 × 2) × 8
        {7, 25, 1.46875, true, 8, 18.359375},
        // k = 1, 1.5 is not under 1.5: round 9: 1.5 × (1 + 1/64 × 3) × 16
        {39, 40, 1.5, true, 9, 25.125},
        // k = 19, one beyond Cs: each takes its own frame in round 9: 2 × 16
        {22, 41, 0.5, false, 9, 32.0},
    },
    // sum = 2 × (the penalties above) + 48 = 362.261670; total = 362.261670 / 59 = 6.140028;
    // f = 12 × 2 / 64 = 0.375; score = (32 - 6.140028 - 0.375) × 3.125 = 79.640537.
    79.640537,
};

// Medium: A = trunc(64 × 0.075) = 4, B = trunc(64 × 0.15) = 9, Cs = trunc(64 × 0.25) = 16.
const Golden kMedium = {
    Difficulty::Medium,
    56.0,
    {
        // k = 3, round 1: just under its 0.75: 0.71875 × (1 + 3/64 × 0.5 × 1.5) × 0.1
        {27, 30, 0.71875, true, 1, 0.07440185546875},
        // k = 3, just over 0.75: round 2, not 1: 0.78125 × (1 + 3/64 × 0.75 × 1.5) × 1.5
        {28, 31, 0.78125, true, 2, 1.23367309570312},
        // k = 3, round 2: just under its 1.0: 0.96875 × (1 + 3/64 × 0.75 × 1.5) × 1.5
        {33, 36, 0.96875, true, 2, 1.52975463867188},
        // k = 4, one beyond A: round 3, not 1: 0.5 × (1 + 4/64 × 1 × 1.5) × 2
        {10, 14, 0.5, true, 3, 1.09375},
        // k = 8, round 3: just inside B, just under 1.0: 0.96875 × (1 + 8/64 × 1 × 1.5) × 2
        {15, 23, 0.96875, true, 3, 2.30078125},
        // k = 3, just over 1.0: round 4, not 2: 1.03125 × (1 + 3/64 × 1 × 1.5) × 3
        {34, 37, 1.03125, true, 4, 3.311279296875},
        // k = 3, round 4: just under its 1.25: 1.21875 × (1 + 3/64 × 1 × 1.5) × 3
        {38, 41, 1.21875, true, 4, 3.913330078125},
        // k = 9, one beyond B: round 5, not 3: 0.5 × (1 + 9/64 × 1.5 × 1.5) × 4
        {4, 13, 0.5, true, 5, 2.6328125},
        // k = 15, round 5: just inside Cs, just under 1.0: 0.96875 × (1 + 15/64 × 1.5 × 1.5) × 4
        {5, 20, 0.96875, true, 5, 5.91845703125},
        // k = 3, just over 1.25: round 6, not 4: 1.28125 × (1 + 3/64 × 1.5 × 1.5) × 8
        {39, 42, 1.28125, true, 6, 11.3310546875},
        // k = 4, beyond A, over 1.0: round 6, not 3: 1.03125 × (1 + 4/64 × 1.5 × 1.5) × 8
        {25, 29, 1.03125, true, 6, 9.41015625},
        // k = 8, round 6: just inside B, just under 1.5: 1.46875 × (1 + 8/64 × 1.5 × 1.5) × 8
        {16, 24, 1.46875, true, 6, 15.0546875},
        // k = 9, beyond B, over 1.0: round 7, not 5: 1.03125 × (1 + 9/64 × 2 × 1.5) × 5
        {8, 17, 1.03125, true, 7, 7.33154296875},
        // k = 15, round 7: just inside Cs, just under 1.25: 1.21875 × (1 + 15/64 × 2 × 1.5) × 5
        {6, 21, 1.21875, true, 7, 10.37841796875},
        // k = 9, beyond B, over 1.25: round 8, not 7: 1.28125 × (1 + 9/64 × 2 × 1.5) × 10
        {9, 18, 1.28125, true, 8, 18.2177734375},
        // k = 15, round 8: just inside Cs, just under 1.5: 1.46875 × (1 + 15/64 × 2 × 1.5) × 10
        {7, 22, 1.46875, true, 8, 25.0146484375},
        // k = 1, 1.5 is not under 1.5: round 9: 1.5 × (1 + 1/64 × 3 × 1.5) × 16
        {43, 44, 1.5, true, 9, 25.6875},
        // k = 16, one beyond Cs: each takes its own frame in round 9: 2 × 16
        {19, 35, 0.5, false, 9, 32.0},
    },
    // sum = 2 × (the penalties above) + 56 = 408.868042; total = 408.868042 / 59 = 6.929967;
    // f = 12 × 4 / 64 = 0.75; score = (32 - 6.929967 - 0.75) × 3.125 = 76.000104.
    76.000104,
};

// Hard: A = trunc(64 × 0.05) = 3, B = trunc(64 × 0.1) = 6, Cs = trunc(64 × 0.2) = 12.
const Golden kHard = {
    Difficulty::Hard,
    64.0,
    {
        // k = 2, round 1: just under its 0.75: 0.71875 × (1 + 2/64 × 0.5 × 2) × 0.1
        {22, 24, 0.71875, true, 1, 0.07412109375},
        // k = 2, just over 0.75: round 2, not 1: 0.78125 × (1 + 2/64 × 0.75 × 2) × 2
        {30, 32, 0.78125, true, 2, 1.6357421875},
        // k = 2, round 2: just under its 1.0: 0.96875 × (1 + 2/64 × 0.75 × 2) × 2
        {33, 35, 0.96875, true, 2, 2.0283203125},
        // k = 3, one beyond A: round 3, not 1: 0.5 × (1 + 3/64 × 1 × 2) × 3
        {9, 12, 0.5, true, 3, 1.640625},
        // k = 5, round 3: just inside B, just under 1.0: 0.96875 × (1 + 5/64 × 1 × 2) × 3
        {20, 25, 0.96875, true, 3, 3.3603515625},
        // k = 2, just over 1.0: round 4, not 2: 1.03125 × (1 + 2/64 × 1 × 2) × 5
        {34, 36, 1.03125, true, 4, 5.478515625},
        // k = 2, round 4: just under its 1.25: 1.21875 × (1 + 2/64 × 1 × 2) × 5
        {37, 39, 1.21875, true, 4, 6.474609375},
        // k = 6, one beyond B: round 5, not 3: 0.5 × (1 + 6/64 × 1.5 × 2) × 4
        {4, 10, 0.5, true, 5, 2.5625},
        // k = 11, round 5: just inside Cs, just under 1.0: 0.96875 × (1 + 11/64 × 1.5 × 2) × 4
        {5, 16, 0.96875, true, 5, 5.873046875},
        // k = 2, just over 1.25: round 6, not 4: 1.28125 × (1 + 2/64 × 1.5 × 2) × 12
        {38, 40, 1.28125, true, 6, 16.81640625},
        // k = 3, beyond A, over 1.0: round 6, not 3: 1.03125 × (1 + 3/64 × 1.5 × 2) × 12
        {28, 31, 1.03125, true, 6, 14.115234375},
        // k = 5, round 6: just inside B, just under 1.5: 1.46875 × (1 + 5/64 × 1.5 × 2) × 12
        {21, 26, 1.46875, true, 6, 21.755859375},
        // k = 6, beyond B, over 1.0: round 7, not 5: 1.03125 × (1 + 6/64 × 2 × 2) × 6
        {8, 14, 1.03125, true, 7, 8.5078125},
        // k = 11, round 7: just inside Cs, just under 1.25: 1.21875 × (1 + 11/64 × 2 × 2) × 6
        {6, 17, 1.21875, true, 7, 12.33984375},
        // k = 6, beyond B, over 1.25: round 8, not 7: 1.28125 × (1 + 6/64 × 2 × 2) × 12
        {13, 19, 1.28125, true, 8, 21.140625},
        // k = 11, round 8: just inside Cs, just under 1.5: 1.46875 × (1 + 11/64 × 2 × 2) × 12
        {7, 18, 1.46875, true, 8, 29.7421875},
        // k = 1, 1.5 is not under 1.5: round 9: 1.5 × (1 + 1/64 × 3 × 2) × 16
        {41, 42, 1.5, true, 9, 26.25},
        // k = 12, one beyond Cs: each takes its own frame in round 9: 2 × 16
        {15, 27, 0.5, false, 9, 32.0},
    },
    // sum = 2 × (the penalties above) + 64 = 487.591602; total = 487.591602 / 59 = 8.264264;
    // f = 12 × 8 / 64 = 1.5; score = (32 - 8.264264 - 1.5) × 3.125 = 69.486674.
    69.486674,
};

// Mimic frame `at` becomes an imitation of original frame `of` at distance d.
void imitate(Spectrogram& mimic, int at, int of, double d) {
    const auto frame = mimic.frame(static_cast<std::size_t>(at));
    std::fill(frame.begin(), frame.end(), 0.0);
    frame[static_cast<std::size_t>(of)] = 1.0 - d / 2;
    frame[kUnusedBin] = d / 2;
}

Spectrogram imitationOf(const Golden& g) {
    std::vector<int> bins = fixtures::distinctFrames(kOriginalFrames);
    bins.resize(kMimicFrames, kUnusedBin);
    Spectrogram mimic = fixtures::oneHot(bins);
    for (const Swap& s : g.swaps) {
        imitate(mimic, s.second, s.first, s.distance);
        imitate(mimic, s.first, s.second, s.distance);
    }
    return mimic;
}

struct Expected {
    bool matched = true;
    int32_t round = 1;
    int32_t mimic = -1;
    double penalty = 0.0;
};

std::vector<Expected> expectedRecords(const Golden& g) {
    std::vector<Expected> e(kOriginalFrames);
    for (int i = 0; i < kOriginalFrames; ++i)
        e[i].mimic = i; // a copy
    for (int i : {0, 1, 2, 62, 63})
        e[i] = {false, 0, 0, 0.0};
    e[kUnpairedFrame] = {true, 0, 0, g.unpairedPenalty};
    for (const Swap& s : g.swaps) {
        e[s.first] = {true, s.round, s.pairedAcross ? s.second : s.first, s.penalty};
        e[s.second] = {true, s.round, s.pairedAcross ? s.first : s.second, s.penalty};
    }
    return e;
}

void expectGolden(const Golden& g) {
    fixtures::SharedStateGuard guard;
    Globals::difficulty = g.difficulty;
    const Spectrogram original = fixtures::oneHot(fixtures::distinctFrames(kOriginalFrames));
    const Spectrogram mimic = imitationOf(g);

    // The fixture holds the distances the table says.
    const DistanceMatrix d = CompareScript::compareDistanceMatrix(original, mimic);
    for (const Swap& s : g.swaps) {
        EXPECT_EQ(d(s.first, s.second), s.distance) << s.first;
        EXPECT_EQ(d(s.second, s.first), s.distance) << s.second;
        EXPECT_EQ(d(s.first, s.first), 2.0) << s.first;
    }

    const std::vector<Expected> expected = expectedRecords(g);
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast scorer" : "dense matrix");
        CompareScript script(fixtures::equalLoudness(kOriginalFrames));
        std::vector<MatchedData> records(kOriginalFrames);
        const float score = fast ? script.compareSounds(original, mimic, records)
                                 : script.compareSoundsDense(original, mimic, records);
        EXPECT_EQ(script.shift, 0);
        EXPECT_NEAR(score, g.score, 1e-4);
        for (int i = 0; i < kOriginalFrames; ++i) {
            const MatchedData& m = records[i];
            const Expected& e = expected[i];
            EXPECT_EQ(m.matched, e.matched) << "original frame " << i;
            EXPECT_EQ(m.scoreRound, e.round) << "original frame " << i;
            EXPECT_NEAR(m.scorePenalty, e.penalty, 1e-7) << "original frame " << i;
            if (e.round > 0) {
                EXPECT_EQ(m.origIndex, i);
                EXPECT_EQ(m.mimicIndex, e.mimic) << "original frame " << i;
            }
            if (e.matched) {
                EXPECT_DOUBLE_EQ(m.normAmp, 1.0 / 59) << "original frame " << i;
            }
        }
    }
}

} // namespace

TEST(GoldenMatching, Easy) {
    expectGolden(kEasy);
}

TEST(GoldenMatching, Medium) {
    expectGolden(kMedium);
}

TEST(GoldenMatching, Hard) {
    expectGolden(kHard);
}
