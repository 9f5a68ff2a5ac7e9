/*
 * Compares two ways of searching distances and expects identical answers. The first test scores a
 * dense matrix directly, then again through wrappers that serve the same values as runs, with or
 * without lower bounds, and compares score, shift and each frame's pairing. The second test feeds
 * random stretches to the candidate scanners and to a plain loop that defines the right answer.
 * Inputs are drawn from a few fixed values, so ties and values exactly on a threshold come up
 * often.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/CompareScript.h"
#include "analysis/fast/CandidateScan.h"

// The matching searches a row through runs of entries where the matrix hands them out, and
// one entry at a time otherwise; both must pair the same frames, ties included.

namespace {

// A dense matrix that hands out its rows in runs of one length, as the lazy matrix does.
struct RunsMatrix {
    const DistanceMatrix& m;
    std::size_t runLength;
    struct Run {
        const double* values;
        std::size_t first, count;
    };
    std::size_t rows() const { return m.rows(); }
    std::size_t cols() const { return m.cols(); }
    double operator()(std::size_t i, std::size_t j) const { return m(i, j); }
    Run rowRun(std::size_t i, std::size_t j) const {
        // Rounds j down to the start of its run: with runs of 5, column 13 gives first = 10. The
        // last run is cut at the row's end.
        const std::size_t first = j / runLength * runLength;
        return {&m.row(i)[first], first, std::min(runLength, cols() - first)};
    }
};
static_assert(matching::RowRuns<RunsMatrix>);

// The same with a lower bound of every block of 32 columns, as the lazy matrix tells them, so
// that blocks that cannot change the best are skipped. The bounds are the blocks' least
// entries less `slack`: loose bounds must skip less, never pair differently.
struct BoundedRunsMatrix {
    const DistanceMatrix& m;
    std::size_t runLength; // a multiple of 32
    double slack;
    // Refilled by each rowRun call, so the minima pointer in a Run holds only until the next call
    // on the same matrix. It is mutable because rowRun is const.
    mutable std::vector<float> minima;
    struct Run {
        const double* values;
        std::size_t first, count;
        const float* minima;
    };
    std::size_t rows() const { return m.rows(); }
    std::size_t cols() const { return m.cols(); }
    double operator()(std::size_t i, std::size_t j) const { return m(i, j); }
    Run rowRun(std::size_t i, std::size_t j) const {
        const std::size_t first = j / runLength * runLength;
        const std::size_t count = std::min(runLength, cols() - first);
        minima.clear();
        for (std::size_t b = first; b < first + count; b += 32) {
            double least = std::numeric_limits<double>::infinity();
            for (std::size_t c = b; c < std::min(b + 32, cols()); ++c)
                least = std::min(least, m(i, c));
            // Distances are not negative, so a bound below 0 would tell nothing more: a least
            // entry of 0.25 with slack 0.3 gives 0.
            const double bound = std::max(0.0, least - slack);
            float f = static_cast<float>(bound);
            // Rounding to float can push the bound above the true least entry, and a block holding
            // the best candidate might then be skipped. With no slack, 1.2 becomes about
            // 1.20000005 as a float, so it is moved down one step to about 1.19999993.
            if (f > bound) f = std::nextafter(f, 0.0f);
            minima.push_back(f);
        }
        return {&m.row(i)[first], first, count, minima.data()};
    }
};
static_assert(matching::RowRuns<BoundedRunsMatrix>);

// Distances from a few values on and around the rounds' thresholds, so that candidates tie
// (at distance 0 whatever their weights: silent frames).
DistanceMatrix tiedDistances(std::size_t rows, std::size_t cols, unsigned seed) {
    static const double values[] = {0.0, 0.25, 0.5,  0.5, 0.7, 0.75, 0.9,
                                    1.0, 1.2,  1.25, 1.5, 3.0, 12.0};
    std::mt19937 rng(seed);
    DistanceMatrix m(rows, cols);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < cols; ++j)
            m(i, j) = values[rng() % std::size(values)];
    return m;
}

bool sameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

} // namespace

TEST(RowSearch, RunsPairTheSameFramesAsEntryByEntryReads) {
    struct Case {
        std::size_t rows, cols, runLength;
    };
    const Globals::Difficulty before = Globals::difficulty;
    // The sizes cover square, wide and tall matrices, and most run lengths don't divide the column
    // count, so the last run is short. Only lengths 32, 64 and 96 also get the bounded wrapper.
    for (Case c : {Case{60, 60, 1}, Case{60, 60, 3}, Case{97, 97, 32}, Case{40, 130, 5},
                   Case{130, 40, 7}, Case{4, 5, 2}, Case{150, 160, 64}, Case{70, 300, 96}}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const DistanceMatrix dense = tiedDistances(c.rows, c.cols, seed);
            const RunsMatrix runs{dense, c.runLength};
            auto loudness = std::make_shared<std::vector<Amplitudes>>();
            std::mt19937 rng(seed + 100);
            // Loudness takes just five values, so many frames tie in the order too. All scripts
            // share this one sorted list, which leaves the matrix type as the only difference
            // between them.
            for (std::size_t i = 0; i < c.rows; ++i)
                loudness->push_back({static_cast<double>(rng() % 5), static_cast<int32_t>(i)});
            sortLoudestFirst(*loudness);
            for (int d : {0, 1, 2}) {
                Globals::difficulty = static_cast<Globals::Difficulty>(d);
                const std::string where = std::to_string(c.rows) + "x" + std::to_string(c.cols) +
                                          " runs of " + std::to_string(c.runLength) + ", seed " +
                                          std::to_string(seed) + ", difficulty " +
                                          std::to_string(d);
                CompareScript one(loudness);
                std::vector<MatchedData> expected(c.rows);
                const double want =
                    one.calculateScoreFromDistanceMatrixV2(dense, nullptr, nullptr, expected);
                // Scores with a fresh CompareScript, so that the shift held in `one` stays the
                // reference. A failed ASSERT returns only from this lambda, so the loops go on and
                // the difficulty is still restored at the end.
                auto check = [&](const auto& matrix, const std::string& how) {
                    CompareScript other(loudness);
                    std::vector<MatchedData> got(c.rows);
                    const double have =
                        other.calculateScoreFromDistanceMatrixV2(matrix, nullptr, nullptr, got);
                    EXPECT_TRUE(sameBits(want, have))
                        << where << how << ": " << have << " vs " << want;
                    EXPECT_EQ(one.shift, other.shift) << where << how;
                    for (std::size_t i = 0; i < c.rows; ++i) {
                        const MatchedData &e = expected[i], &g = got[i];
                        ASSERT_TRUE(e.mimicIndex == g.mimicIndex && e.scoreRound == g.scoreRound &&
                                    e.matched == g.matched && sameBits(e.scoreVal, g.scoreVal))
                            << where << how << ": frame " << i << " paired with " << g.mimicIndex
                            << " in round " << g.scoreRound << ", expected " << e.mimicIndex
                            << " in round " << e.scoreRound;
                    }
                };
                check(runs, "");
                // Minima stand for 32 columns each, counted from the run's start, so runs must
                // start on a multiple of 32.
                if (c.runLength % 32 == 0)
                    for (double slack : {0.0, 0.3})
                        check(BoundedRunsMatrix{dense, c.runLength, slack, {}},
                              ", bounds less " + std::to_string(slack));
            }
        }
    }
    Globals::difficulty = before;
}

// Every scanner finds the same candidate as reading the columns one by one: values on the
// thresholds, equal weighted distances, paired frames and stretches of every length up to a
// few vectors, past the last full vector included.
TEST(RowSearch, ScannersFindTheCandidateOneByOneReadsFind) {
    using fastscore::CandidateScan;
    using fastscore::LeastCandidate;
    // A column qualifies if it is unpaired, its plain distance is below the threshold and its
    // weighted distance is below the limit, both strictly. If none does, the result is infinity at
    // column -1. The negated comparisons also reject NaN.
    auto oneByOne = [](const CandidateScan& s) {
        LeastCandidate found{std::numeric_limits<double>::infinity(), -1};
        for (int64_t t = 0; t < s.n; ++t) {
            const double w = s.weight ? s.d[t] * s.weight[t] : s.d[t];
            if (s.paired[t] != 0 || !(s.d[t] < s.threshold) || !(w < s.limit)) continue;
            // For equal weighted distances at columns 3 and 8, column 3 is kept, unless
            // lastWinsTies is set, which moves the result to 8.
            if (w < found.value || (s.lastWinsTies && w == found.value)) found = {w, t};
        }
        return found;
    };
    std::vector<std::pair<const char*, fastscore::CandidateScanner>> scanners = {
        {"portable", fastscore::scanCandidatesPortable}, {"chosen", fastscore::candidateScanner()}};
    if (auto avx2 = fastscore::candidateScannerAvx2()) scanners.push_back({"avx2", avx2});
    static const double values[] = {0.0, 0.25, 0.5, 0.75,
                                    1.0, 1.25, 3.0, std::numeric_limits<double>::quiet_NaN()};
    // These products are exact in double, so different distances can tie: 0.5 * 1.5 equals 0.75 *
    // 1.0.
    static const double weightValues[] = {1.0, 1.0, 1.5, 2.0, 0.5};
    std::mt19937 rng(7);
    // An AVX2 vector holds four doubles, so lengths 0 to 41 give every possible remainder, as well
    // as the empty stretch.
    for (int64_t n = 0; n <= 41; ++n) {
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<double> d(n), weight(n);
            std::vector<uint8_t> paired(n);
            for (int64_t t = 0; t < n; ++t) {
                d[t] = values[rng() % std::size(values)];
                weight[t] = weightValues[rng() % std::size(weightValues)];
                paired[t] = rng() % 3 == 0;
            }
            // The trial number mixes the options. Trial 15, for example, uses weights, threshold
            // 0.75, limit 1.0 and lets the first of equal candidates win.
            const CandidateScan scan{d.data(),
                                     paired.data(),
                                     trial % 2 ? weight.data() : nullptr,
                                     n,
                                     trial % 3 ? 1.0 : 0.75,
                                     trial % 5 ? 1000.0 : 1.0,
                                     trial % 4 < 2};
            const LeastCandidate want = oneByOne(scan);
            for (const auto& [name, scanner] : scanners) {
                const LeastCandidate got = scanner(scan);
                ASSERT_TRUE(got.at == want.at && sameBits(got.value, want.value))
                    << name << ", " << n << " columns, trial " << trial << ": column " << got.at
                    << " (" << got.value << "), expected " << want.at << " (" << want.value << ")";
            }
        }
    }
}
