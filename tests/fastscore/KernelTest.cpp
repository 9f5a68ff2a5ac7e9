/*
 * Checks that the block kernels and fullDistanceMatrix give the same bits as frameDistance, which
 * handles one pair of frames at a time. Random frames are made as doubles, FloatRows and
 * ColumnBlocks lay them out for the kernels, and results are compared by bit pattern with no
 * tolerance. Buffers filled with -1.0 beforehand show which entries were written, since a sum of
 * absolute differences can't be negative.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "analysis/fast/FrameKernel.h"
#include "analysis/fast/FrameLayout.h"
#include "analysis/fast/FullDistanceMatrix.h"

using namespace fastscore;

namespace {

// Frames whose values span many magnitudes, so that float rounding of the inputs and
// of the differences, and the order of the double additions, all show in the sums.
std::vector<double> wideFrames(int frames, int bins, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Exponents down to -140 go below 2^-126, the smallest normal float, so some values become
    // subnormal when rounded to float. A kernel that flushed those to zero could then differ from
    // the reference.
    std::uniform_int_distribution<int> exponent(-140, 3);
    std::vector<double> v(static_cast<std::size_t>(frames) * bins);
    for (double& x : v) {
        const double r = unit(rng);
        x = r < 0.05 ? 0.0 : std::ldexp(unit(rng), exponent(rng));
    }
    return v;
}

// Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs that have the same bits.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Reference matrix in row-major order: pair (i, j) lies at i * b.frames + j. The index is widened
// to size_t before multiplying, so the product isn't computed in int.
std::vector<double> scalarMatrix(FrameView a, FrameView b) {
    const FloatRows ra(a), rb(b);
    std::vector<double> m(static_cast<std::size_t>(a.frames) * b.frames);
    for (int i = 0; i < a.frames; ++i)
        for (int j = 0; j < b.frames; ++j)
            m[static_cast<std::size_t>(i) * b.frames + j] =
                frameDistance(ra.row(i), rb.row(j), a.bins);
    return m;
}

} // namespace

TEST(FrameDistance, RoundsToFloatSubtractsInFloatAndSumsInDouble) {
    // 1 + 2^-30 rounds to 1.0f; the float difference of 0.1 and 0.3 differs from the double one.
    const float a[3] = {static_cast<float>(1.0 + std::ldexp(1.0, -30)), 0.1f, 1e-30f};
    const float b[3] = {1.0f, 0.3f, 0.0f};
    // Terms are added in bin order, starting from 0.0. The first bin adds nothing only because 1 +
    // 2^-30 was rounded to float; kept in double it would add about 9.3e-10.
    const double expected = 0.0 + static_cast<double>(0.3f - 0.1f) + static_cast<double>(1e-30f);
    EXPECT_TRUE(sameBits(frameDistance(a, b, 3), expected));
}

TEST(BlockKernels, EveryKernelMatchesTheScalarDistanceBitForBit) {
    std::vector<BlockKernel> kernels = {blockKernelPortable};
    // A null pointer means there is no AVX2 kernel to run here, so the list goes without it.
    if (BlockKernel avx2 = blockKernelAvx2()) kernels.push_back(avx2);
    kernels.push_back(blockKernel());
    // Besides the 256 bins used elsewhere, 1 and 7 are odd counts, so a kernel that takes bins in
    // groups must also get the leftover ones right.
    for (int bins : {256, 1, 7}) {
        const int cols = kBlockColumns;
        const std::vector<double> a = wideFrames(3, bins, 11 + bins);
        const std::vector<double> b = wideFrames(cols, bins, 99 + bins);
        const FloatRows ra({a.data(), 3, bins});
        const FloatRows rb({b.data(), cols, bins});
        const ColumnBlocks blocks({b.data(), cols, bins});
        for (BlockKernel kernel : kernels) {
            for (int i = 0; i < 3; ++i) {
                double out[kBlockColumns];
                kernel(ra.row(i), blocks.block(0), bins, out);
                for (int c = 0; c < cols; ++c)
                    ASSERT_TRUE(sameBits(out[c], frameDistance(ra.row(i), rb.row(c), bins)))
                        << "bins " << bins << " row " << i << " column " << c;
            }
        }
    }
}

// The kernels that also find a block's least entry give the same sums, and the least of them
// leaving out sums that are not numbers (a frame holding NaN).
TEST(BlockKernels, LeastKernelsGiveTheSameSumsAndTheirLeast) {
    std::vector<LeastBlockKernel> kernels = {leastBlockKernelPortable, leastBlockKernel()};
    if (LeastBlockKernel avx2 = leastBlockKernelAvx2()) kernels.push_back(avx2);
    const int bins = 256;
    const std::vector<double> a = wideFrames(2, bins, 21);
    for (int nans : {0, 3, kBlockColumns}) {
        std::vector<double> b = wideFrames(kBlockColumns, bins, 22 + nans);
        // Each pass spoils one bin of one column: c = 0, 1, 2 hit columns 0, 7, 14 (modulo the
        // block width) at bins 0, 1, 2. Stepping by 7 reaches all columns only while kBlockColumns
        // is not a multiple of 7.
        for (int c = 0; c < nans; ++c)
            b[static_cast<std::size_t>((c * 7) % kBlockColumns) * bins + c % bins] =
                std::numeric_limits<double>::quiet_NaN();
        const FloatRows ra({a.data(), 2, bins});
        const ColumnBlocks blocks({b.data(), kBlockColumns, bins});
        for (int i = 0; i < 2; ++i) {
            double whole[kBlockColumns];
            blockKernelPortable(ra.row(i), blocks.block(0), bins, whole);
            // A comparison with NaN is false, so NaN sums never replace the least. When all
            // columns are NaN the expected least stays infinity, and the kernels must report that
            // too.
            double expected = std::numeric_limits<double>::infinity();
            for (double d : whole)
                if (d < expected) expected = d;
            for (LeastBlockKernel kernel : kernels) {
                double out[kBlockColumns], least = -1.0;
                kernel(ra.row(i), blocks.block(0), bins, out, &least);
                for (int c = 0; c < kBlockColumns; ++c)
                    ASSERT_TRUE(sameBits(out[c], whole[c])) << "column " << c;
                EXPECT_TRUE(sameBits(least, expected))
                    << nans << " columns not numbers: " << least << " vs " << expected;
            }
        }
    }
}

TEST(BlockKernels, PartKernelsMatchTheWholeBlockAndLeaveTheRestAlone) {
    std::vector<PartBlockKernel> kernels = {partBlockKernelPortable, partBlockKernel()};
    if (PartBlockKernel avx2 = partBlockKernelAvx2()) kernels.push_back(avx2);
    const int bins = 256;
    const std::vector<double> a = wideFrames(1, bins, 5);
    const std::vector<double> b = wideFrames(kBlockColumns, bins, 6);
    const FloatRows ra({a.data(), 1, bins});
    const ColumnBlocks blocks({b.data(), kBlockColumns, bins});
    double whole[kBlockColumns];
    blockKernel()(ra.row(0), blocks.block(0), bins, whole);
    for (PartBlockKernel kernel : kernels)
        for (int columns = 1; columns <= kBlockColumns; ++columns) {
            double out[kBlockColumns];
            std::fill(std::begin(out), std::end(out), -1.0);
            kernel(ra.row(0), blocks.block(0), bins, columns, out);
            // A part kernel may write up to the next multiple of 8. For 9 columns this gives 16:
            // columns 0 to 8 must match, 9 to 15 may hold anything, and from 16 on the -1.0 must
            // survive.
            const int written = (columns + 7) / 8 * 8;
            for (int c = 0; c < kBlockColumns; ++c) {
                if (c < columns) {
                    ASSERT_TRUE(sameBits(out[c], whole[c])) << columns << " columns, column " << c;
                } else if (c >= written) {
                    ASSERT_EQ(out[c], -1.0) << columns << " columns, column " << c;
                }
            }
        }
}

TEST(FullDistanceMatrix, EqualsTheScalarMatrixForRaggedSizes) {
    struct Case {
        int rows, cols;
    };
    // The column counts 31, 33 and 97 lie one off a multiple of 32, which exercises a last block
    // that is nearly full or holds a single column.
    for (Case c : {Case{1, 1}, Case{5, 31}, Case{40, 33}, Case{70, 97}}) {
        const std::vector<double> a = wideFrames(c.rows, 256, 1);
        const std::vector<double> b = wideFrames(c.cols, 256, 2);
        const FrameView va{a.data(), c.rows, 256}, vb{b.data(), c.cols, 256};
        std::vector<double> fast(static_cast<std::size_t>(c.rows) * c.cols, -1.0);
        fullDistanceMatrix(va, vb, fast.data());
        const std::vector<double> slow = scalarMatrix(va, vb);
        for (std::size_t k = 0; k < slow.size(); ++k)
            ASSERT_TRUE(sameBits(fast[k], slow[k])) << c.rows << "x" << c.cols << " entry " << k;
    }
}
