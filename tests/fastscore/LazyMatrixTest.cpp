#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "analysis/fast/FrameKernel.h"
#include "analysis/fast/LazyDistanceMatrix.h"

using namespace fastscore;

namespace {

struct Fixture {
    int rows, cols, bins = 256;
    std::vector<double> a, b;
    FloatRows ra, rb;
    ColumnBlocks blocks;
    Fixture(int r, int c, unsigned seed)
        : rows(r), cols(c), a(frames(r, seed)), b(frames(c, seed + 1)), ra({a.data(), r, 256}),
          rb({b.data(), c, 256}), blocks({b.data(), c, 256}) {}

    static std::vector<double> frames(int n, unsigned seed) {
        std::mt19937 rng(seed);
        std::exponential_distribution<double> e(1.0);
        std::vector<double> v(static_cast<std::size_t>(n) * 256);
        for (double& x : v)
            x = e(rng) / 256.0;
        return v;
    }
    double expected(int i, int j) const { return frameDistance(ra.row(i), rb.row(j), bins); }

    ReadPlan plan(unsigned seed) const {
        ReadPlan p;
        p.rowOrder.resize(rows);
        std::iota(p.rowOrder.begin(), p.rowOrder.end(), 0);
        std::shuffle(p.rowOrder.begin(), p.rowOrder.end(), std::mt19937(seed));
        p.cutRows = rows / 20;
        p.cutColumns = cols / 20;
        p.maxShift = std::max(0, cols - rows);
        p.roundSpreads = {rows / 10, rows / 10,     rows / 5,      rows / 10,    rows * 3 / 10,
                          rows / 5,  rows * 3 / 10, rows * 3 / 10, rows * 3 / 10};
        return p;
    }
};

bool sameBits(double x, double y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Reads one row through the runs the matrix hands out, keeping the run last used while the
// matrix computes more of the row.
struct RowReader {
    const LazyDistanceMatrix& m;
    int row;
    LazyDistanceMatrix::RowRun run{nullptr, 0, 0};
    double operator()(int col) {
        const auto j = static_cast<std::size_t>(col);
        if (j - run.first >= run.count) {
            run = m.rowRun(row, j);
            EXPECT_TRUE(j >= run.first && j - run.first < run.count) << row << "," << col;
        }
        return run.values[j - run.first];
    }
};

} // namespace

// The matcher's pattern: one forward pass from the diagonal in loudness order, then rounds
// reading windows around the shifted diagonal, each passing over the rows paired before it.
// Values must not depend on what the matrix keeps, drops or computes ahead.
TEST(LazyDistanceMatrix, MatcherLikeReadsSeeTheExactDistances) {
    struct Case {
        int rows, cols, shift;
        double narrowRoundsThreshold; // 0 keeps every row's far part, infinity none
        double firstRoundThreshold = std::numeric_limits<double>::infinity();
        std::size_t budget = std::numeric_limits<std::size_t>::max(); // blocks kept at once
    };
    const double never = std::numeric_limits<double>::infinity();
    // The matcher reads either entry by entry or through runs of a row kept by its reader.
    for (bool throughRuns : {false, true})
        for (Case c : {Case{300, 300, 0, never}, Case{300, 300, 0, 0.0}, Case{100, 340, 37, 0.0},
                       Case{200, 90, 0, never}, Case{3, 2, 0, never}, Case{300, 300, 0, never, 0.0},
                       Case{300, 300, 0, 0.0, 0.0, 700}, Case{100, 340, 37, never, 0.0, 500}}) {
            SCOPED_TRACE(throughRuns ? "through runs" : "entry by entry");
            Fixture f(c.rows, c.cols, 5);
            ReadPlan plan = f.plan(9);
            plan.narrowRoundsThreshold = c.narrowRoundsThreshold;
            plan.firstRoundThreshold = c.firstRoundThreshold;
            plan.storedBlocksBudget = c.budget;
            LazyDistanceMatrix m(FrameView{f.a.data(), f.rows, 256}, f.blocks, plan);
            ASSERT_EQ(m.rows(), static_cast<std::size_t>(c.rows));
            ASSERT_EQ(m.cols(), static_cast<std::size_t>(c.cols));
            auto read = [&](RowReader& reader, int i, int j) {
                return throughRuns ? reader(j) : m(i, j);
            };
            for (int32_t i : plan.rowOrder) {
                if (i < plan.cutRows || i > c.rows - plan.cutRows) continue;
                RowReader reader{m, i};
                for (int j = std::max(i, plan.cutColumns); j < std::min(c.cols, i + c.rows); ++j)
                    ASSERT_TRUE(sameBits(read(reader, i, j), f.expected(i, j))) << i << "," << j;
            }
            std::vector<bool> paired(c.rows, false);
            // Told ahead which mimic frames are paired, the matrix must still answer the
            // frames it was told are paired exactly when they are read.
            std::vector<uint8_t> pairedMimic(c.cols);
            for (int j = 0; j < c.cols; ++j)
                pairedMimic[j] = j % 3 == 0 || j % 7 < 3;
            for (int round = 0; round < 9; ++round) {
                for (int32_t o : plan.rowOrder) {
                    if (paired[o]) continue;
                    const int center = o + c.shift;
                    if (throughRuns) {
                        const int spread = plan.roundSpreads[round];
                        const int first = std::max(0, center - spread + 1);
                        const int end = std::min(c.cols, center + spread);
                        if (first < end)
                            m.prepareRow(o, std::clamp(center, 0, c.cols - 1), first, end,
                                         pairedMimic.data());
                    }
                    RowReader forward{m, o}, backward{m, o};
                    for (int k = 0; k < plan.roundSpreads[round]; ++k)
                        for (int x : {center + k, center - k}) {
                            if (x < 0 || x >= c.cols) continue;
                            const double d = read(x >= center ? forward : backward, o, x);
                            ASSERT_TRUE(sameBits(d, f.expected(o, x))) << o << "," << x;
                        }
                    paired[o] = o % (round + 2) == 0;
                }
            }
            // Over its budget the matrix lets rows go instead of growing.
            if (c.budget != std::numeric_limits<std::size_t>::max()) {
                EXPECT_LE(m.stats().peakStoredBlocks,
                          c.budget + 2 * static_cast<std::size_t>(f.blocks.blocks()));
            }
        }
}

TEST(LazyDistanceMatrix, AnyReadOrderSeesTheExactDistances) {
    Fixture f(150, 170, 21);
    LazyDistanceMatrix m(FrameView{f.a.data(), f.rows, 256}, f.blocks, f.plan(3));
    std::mt19937 rng(4);
    for (int n = 0; n < 20000; ++n) {
        const int i = static_cast<int>(rng() % 150), j = static_cast<int>(rng() % 170);
        ASSERT_TRUE(sameBits(m(i, j), f.expected(i, j))) << i << "," << j;
    }
}

TEST(LazyDistanceMatrix, KeepsOnlyBlocksThatLaterPassesMayRead) {
    Fixture f(600, 600, 8);
    const ReadPlan plan = f.plan(1);
    LazyDistanceMatrix m(FrameView{f.a.data(), f.rows, 256}, f.blocks, plan);
    double sink = 0;
    for (int32_t i : plan.rowOrder) {
        if (i < plan.cutRows || i > 600 - plan.cutRows) continue;
        for (int j = std::max(i, plan.cutColumns); j <= 600 - plan.cutColumns; ++j)
            sink += m(i, j);
    }
    const auto s = m.stats();
    const std::size_t fullBlocks = 600 * ((600 + kBlockColumns - 1) / kBlockColumns);
    // The band up to the first round's reach is kept; the rest of the triangle is not.
    EXPECT_GT(s.heldBlocks, s.storedBlocks);
    EXPECT_LT(s.storedBlocks, fullBlocks / 4);
    EXPECT_GT(sink, 0.0);
}
