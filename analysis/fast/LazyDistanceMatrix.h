#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/fast/BlockArena.h"
#include "analysis/fast/FrameKernel.h"
#include "analysis/fast/FrameLayout.h"

namespace fastscore {

// What the matcher is known to read, so that the matrix can compute ahead in parallel
// and keep only what will be read again. A wrong plan costs time, never a value.
struct ReadPlan {
    // Rows in the order every pass of the matcher visits them (loudest first).
    std::vector<int32_t> rowOrder;
    // Rows below cutRows or above rows - cutRows, and columns below cutColumns or
    // above columns - cutColumns, are never read by the alignment pass.
    int32_t cutRows = 0;
    int32_t cutColumns = 0;
    // The largest offset of a round's window centre from its row.
    int32_t maxShift = 0;
    // Window half-width of each round (pass 1 to 9 after the alignment pass).
    std::array<int32_t, 9> roundSpreads{};
    // A row with no distance below this near its diagonal is unlikely to be paired by the
    // narrow rounds, and the widest windows of later rounds will read it again.
    double narrowRoundsThreshold = std::numeric_limits<double>::infinity();
    // Rows whose nearest distance is at least this are paired by no earlier round than the
    // second: the third round's wider window reads beyond the first's again.
    double firstRoundThreshold = std::numeric_limits<double>::infinity();
    // The most blocks kept at once; over it, what the matcher reads again last is let go and
    // computed again when read.
    std::size_t storedBlocksBudget = std::numeric_limits<std::size_t>::max();
};

// The distance matrix of an original against a mimic, computed in blocks of
// kBlockColumns columns of one row when first read; only computed blocks are stored.
//
// The first pass over the rows (the alignment) reads each row forward from its
// diagonal once: it is computed in parallel a batch of rows ahead, and what lies
// beyond every later window is held only while its row is read. Later passes (the
// rounds) compute the window around the first entry they miss. Not safe for
// concurrent readers: one comparison reads it; the parallelism is inside.
class LazyDistanceMatrix {
  public:
    // `original` stays alive and unchanged while the matrix is read.
    LazyDistanceMatrix(FrameView original, const ColumnBlocks& mimic, ReadPlan plan);

    std::size_t rows() const { return static_cast<std::size_t>(rows_); }
    std::size_t cols() const { return static_cast<std::size_t>(cols_); }

    double operator()(std::size_t row, std::size_t col) const {
        const int i = static_cast<int>(row), j = static_cast<int>(col);
        if (i != currentRow_) enterRow(i, j);
        if (static_cast<unsigned>(j - heldLo_) < heldCount_) return held_[j - heldLo_];
        if (const double* b = table_[static_cast<std::size_t>(i) * blocksPerRow_ + (j >> kShift)])
            return b[j & (kBlockColumns - 1)];
        return miss(i, j);
    }

    // Entries first .. first + count - 1 of one row, side by side in memory. Where minima is
    // set, first is a multiple of kBlockColumns and minima[k] is at most every entry of
    // columns first + k * kBlockColumns .. first + (k + 1) * kBlockColumns - 1.
    struct RowRun {
        const double* values;
        std::size_t first;
        std::size_t count;
        const float* minima = nullptr;
    };
    // The run that holds entry (row, col), computed as a read of that entry would; it stays
    // valid until another row is read.
    RowRun rowRun(std::size_t row, std::size_t col) const {
        const int i = static_cast<int>(row), j = static_cast<int>(col);
        if (i != currentRow_) enterRow(i, j);
        if (static_cast<unsigned>(j - heldLo_) < heldCount_)
            return {held_, static_cast<std::size_t>(heldLo_), heldCount_, heldMinimaOfRow_};
        return storedRun(i, j);
    }

    // The matcher is about to read row `row` at the columns of first .. end - 1 that are not
    // paired (paired[c] != 0), starting at column `start`: in the later rounds, what it will
    // read is computed now, in parallel. Reading the row costs no more than without it.
    // `paired` stays alive while the matrix is read and its frames stay paired: what the
    // first round computes ahead for other rows leaves out blocks of paired frames only.
    void prepareRow(std::size_t row, std::size_t start, std::size_t first, std::size_t end,
                    const uint8_t* paired) const;

    struct Stats {
        std::size_t computedBlocks = 0;   // kernel runs, recomputations included
        std::size_t storedBlocks = 0;     // kept now
        std::size_t peakStoredBlocks = 0; // the most kept at once
        std::size_t heldBlocks = 0;       // computed, read, not kept
    };
    Stats stats() const;

    static constexpr int kBatchRows = 32;

  private:
    static constexpr int kShift = 5;
    static_assert((1 << kShift) == kBlockColumns);

    struct RowSpan {
        int32_t row;
        int32_t storedFirst, storedLast; // block ranges, empty when first > last
        int32_t heldFirst, heldLast;
        int32_t heldEnd; // columns from heldFirst's block up to it are held
    };

    struct Work {
        const float* row;
        int32_t block;
        double* out;
        int32_t columns = kBlockColumns; // the first ones of the block that are computed
        float* minimum = nullptr;        // where the block's least entry goes, if anywhere
    };

    void enterRow(int i, int j) const;
    void setHeld(int i) const;
    void dropSkippedRows(int fromPos, int toPos) const;
    void releaseRow(int r) const;
    double miss(int i, int j) const;
    void computeMissing(int i, int j) const;
    RowRun storedRun(int i, int j) const;
    void run(const std::vector<Work>& work) const;
    void keepFarPartOfUnlikelyRows() const;
    const float* rowAsFloat(int i, std::size_t buffer) const;
    bool addWindow(int i, int first, int last, std::size_t buffer) const;
    void computeAlignmentBatch(int orderPos) const;
    void computeWindow(int i, int j) const;
    void computeStored(int i, int b) const;
    // Block b of row `row` into out, and a lower bound of its entries into *minimum.
    void computeWithBound(const float* row, int b, double* out, float* minimum) const;
    float* minimumSlot(int i, int b) const {
        return minima_.data() + static_cast<std::size_t>(i) * blocksPerRow_ + b;
    }
    int32_t spreadOfPass(int pass) const;

    FrameView original_;
    const ColumnBlocks& mimic_;
    ReadPlan plan_;
    BlockKernel kernel_;
    PartBlockKernel partKernel_;
    LeastBlockKernel leastKernel_;
    int rows_;
    int cols_;
    int blocksPerRow_;
    int32_t keepUpTo_;     // the alignment pass keeps columns up to row + keepUpTo_
    int32_t midReachUpTo_; // the third round reads no further than row + midReachUpTo_
    int32_t farReachUpTo_; // no round reads beyond row + farReachUpTo_

    mutable BlockArena arena_;
    std::size_t evictAbove_ = 0; // stored blocks beyond which rows are let go
    mutable std::vector<double*> table_;
    // A lower bound of each stored block's entries, in the same places as table_.
    mutable std::vector<float> minima_;
    std::vector<int32_t> orderPos_;
    mutable std::vector<uint8_t> aligned_;   // row already computed by an alignment batch
    mutable std::vector<int32_t> rowBlocks_; // stored blocks of the row
    mutable std::vector<Work> work_;
    mutable std::vector<uint8_t> fresh_;   // blocks of the alignment batch computed now
    mutable std::vector<float> rowFloats_; // float copies of the rows being computed
    mutable std::size_t computedBlocks_ = 0;

    // Rows of the current alignment batch whose far part is held, not stored.
    mutable std::vector<double> heldSlots_;
    mutable std::vector<float> heldMinima_; // lower bounds of the held blocks, as minima_
    mutable std::vector<RowSpan> batch_;
    mutable std::vector<int32_t> slotOfRow_;
    mutable std::size_t heldBlocks_ = 0;

    mutable const uint8_t* paired_ = nullptr; // the matcher's paired frames, once told
    mutable int currentRow_ = -1;
    mutable int rowStartColumn_ = 0; // first column read since the row was entered
    mutable int lastPos_ = -1;
    mutable int pass_ = 0;
    mutable const double* held_ = nullptr;
    mutable const float* heldMinimaOfRow_ = nullptr;
    mutable int heldLo_ = 0;
    mutable unsigned heldCount_ = 0;
};

} // namespace fastscore
