#include "analysis/fast/LazyDistanceMatrix.h"

#include <algorithm>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace fastscore {

namespace {
// Fewer missing blocks than this are computed on the reading thread.
constexpr int kParallelMinBlocks = 4;
} // namespace

LazyDistanceMatrix::LazyDistanceMatrix(const FloatRows& original, const ColumnBlocks& mimic,
                                       ReadPlan plan)
    : original_(original), mimic_(mimic), plan_(std::move(plan)), kernel_(blockKernel()),
      rows_(original.rows()), cols_(mimic.columns()), blocksPerRow_(mimic.blocks()),
      keepUpTo_(plan_.maxShift + plan_.roundSpreads[0] - 1),
      arena_(static_cast<std::size_t>(rows_) * blocksPerRow_),
      table_(static_cast<std::size_t>(rows_) * blocksPerRow_, nullptr), orderPos_(rows_),
      aligned_(rows_, 0), slotOfRow_(rows_, -1) {
    for (int i = 0; i < rows_; ++i)
        orderPos_[i] = i;
    for (std::size_t p = 0; p < plan_.rowOrder.size(); ++p) {
        const int32_t r = plan_.rowOrder[p];
        if (r >= 0 && r < rows_) orderPos_[r] = static_cast<int>(p);
    }
}

void LazyDistanceMatrix::enterRow(int i) const {
    currentRow_ = i;
    const int pos = orderPos_[i];
    if (pos < lastPos_) ++pass_; // the matcher started its next pass over the loudness order
    lastPos_ = pos;
    const int32_t slot = slotOfRow_[i];
    if (slot < 0) {
        heldCount_ = 0;
        return;
    }
    const RowSpan& span = batch_[slot];
    held_ = heldSlots_.data() + static_cast<std::size_t>(slot) * blocksPerRow_ * kBlockColumns;
    heldLo_ = span.heldFirst * kBlockColumns;
    heldCount_ =
        static_cast<unsigned>(std::min((span.heldLast + 1) * kBlockColumns, cols_) - heldLo_);
}

double LazyDistanceMatrix::miss(int i, int j) const {
    const int b = j >> kShift;
    if (pass_ == 0 && !aligned_[i]) {
        computeAlignmentBatch(orderPos_[i]);
        const int pos = lastPos_;
        enterRow(i); // picks up the row's held part
        lastPos_ = pos;
    } else {
        computeWindow(i, j);
    }
    const std::size_t at = static_cast<std::size_t>(i) * blocksPerRow_ + b;
    if (table_[at] == nullptr) {
        if (static_cast<unsigned>(j - heldLo_) < heldCount_) return held_[j - heldLo_];
        computeStored(i, b);
    }
    return table_[at][j & (kBlockColumns - 1)];
}

void LazyDistanceMatrix::computeStored(int i, int b) const {
    double* out = arena_.allocate();
    kernel_(original_.row(i), mimic_.block(b), original_.bins(), out);
    table_[static_cast<std::size_t>(i) * blocksPerRow_ + b] = out;
}

void LazyDistanceMatrix::computeAlignmentBatch(int orderPos) const {
    for (const RowSpan& span : batch_)
        slotOfRow_[span.row] = -1;
    batch_.clear();
    heldCount_ = 0;

    const int32_t cut = plan_.cutRows;
    const int32_t colLo = std::max(plan_.cutColumns, 0);
    const int32_t colEnd = std::min(cols_, cols_ - plan_.cutColumns + 1);
    int firstBlock = blocksPerRow_;
    int lastBlock = -1;
    bool anyHeld = false;
    for (std::size_t p = orderPos; p < plan_.rowOrder.size() && batch_.size() < kBatchRows; ++p) {
        const int32_t r = plan_.rowOrder[p];
        if (r < 0 || r >= rows_ || aligned_[r] || r < cut || r > rows_ - cut) continue;
        aligned_[r] = 1;
        // The alignment reads row r forward from its diagonal, one original length far.
        const int32_t lo = std::max(r, colLo);
        const int32_t end = std::min<int64_t>(colEnd, static_cast<int64_t>(r) + rows_);
        if (lo >= end) continue;
        const int32_t storedEnd =
            std::clamp<int64_t>(static_cast<int64_t>(r) + keepUpTo_ + 1, lo, end);
        RowSpan span{r, lo >> kShift, -1, 0, -1, -1};
        if (storedEnd > lo) span.storedLast = (storedEnd - 1) >> kShift;
        if (storedEnd < end) {
            span.heldFirst = std::max(span.storedLast + 1, storedEnd >> kShift);
            span.heldLast = (end - 1) >> kShift;
        }
        if (span.heldFirst <= span.heldLast) {
            span.slot = static_cast<int32_t>(batch_.size());
            slotOfRow_[r] = span.slot;
            anyHeld = true;
        }
        firstBlock = std::min(firstBlock, span.storedFirst);
        lastBlock = std::max({lastBlock, span.storedLast, span.heldLast});
        batch_.push_back(span);
    }
    if (batch_.empty()) return;
    if (anyHeld && heldSlots_.empty())
        heldSlots_.resize(static_cast<std::size_t>(kBatchRows) * blocksPerRow_ * kBlockColumns);

    // Column blocks outermost: one mimic block serves every row of the batch while it is hot.
    const int bins = original_.bins();
    tbb::parallel_for(
        tbb::blocked_range<int>(firstBlock, lastBlock + 1),
        [&](const tbb::blocked_range<int>& range) {
            for (int b = range.begin(); b != range.end(); ++b) {
                const float* block = mimic_.block(b);
                for (const RowSpan& span : batch_) {
                    double* out = nullptr;
                    if (b >= span.storedFirst && b <= span.storedLast) {
                        double*& cell =
                            table_[static_cast<std::size_t>(span.row) * blocksPerRow_ + b];
                        if (cell != nullptr) continue;
                        cell = out = arena_.allocate();
                    } else if (b >= span.heldFirst && b <= span.heldLast) {
                        out = heldSlots_.data() +
                              (static_cast<std::size_t>(span.slot) * blocksPerRow_ +
                               (b - span.heldFirst)) *
                                  kBlockColumns;
                    } else {
                        continue;
                    }
                    kernel_(original_.row(span.row), block, bins, out);
                }
            }
        });
    for (const RowSpan& span : batch_)
        if (span.slot >= 0) heldBlocks_ += span.heldLast - span.heldFirst + 1;
}

int32_t LazyDistanceMatrix::spreadOfPass(int pass) const {
    int32_t spread = 0;
    if (pass >= 1 && pass <= static_cast<int>(plan_.roundSpreads.size()))
        spread = plan_.roundSpreads[pass - 1];
    else
        spread = *std::max_element(plan_.roundSpreads.begin(), plan_.roundSpreads.end());
    return std::max(spread, 1);
}

void LazyDistanceMatrix::computeWindow(int i, int j) const {
    // A round reads the window around its centre; the first entry it misses lies in it.
    const int32_t spread = spreadOfPass(pass_);
    const int first = std::max(0, j - spread + 1) >> kShift;
    const int last = std::min(cols_ - 1, j + spread - 1) >> kShift;
    std::vector<int> missing;
    double* const* row = table_.data() + static_cast<std::size_t>(i) * blocksPerRow_;
    for (int b = first; b <= last; ++b)
        if (row[b] == nullptr) missing.push_back(b);
    if (static_cast<int>(missing.size()) < kParallelMinBlocks) {
        for (int b : missing)
            computeStored(i, b);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, missing.size()),
                      [&](const tbb::blocked_range<std::size_t>& range) {
                          for (std::size_t m = range.begin(); m != range.end(); ++m)
                              computeStored(i, missing[m]);
                      });
}

LazyDistanceMatrix::Stats LazyDistanceMatrix::stats() const {
    Stats s;
    s.storedBlocks = arena_.blocksUsed();
    s.heldBlocks = heldBlocks_;
    s.storedBytes = arena_.bytesReserved() + table_.size() * sizeof(double*) +
                    heldSlots_.size() * sizeof(double);
    return s;
}

} // namespace fastscore
