#include "analysis/fast/LazyDistanceMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "analysis/fast/ParallelBlocks.h"

namespace fastscore {

namespace {
constexpr float kInfinityF = std::numeric_limits<float>::infinity();
// Fewer blocks than this are computed on the reading thread.
constexpr std::size_t kParallelMinBlocks = 4;

// A float no larger than x.
float floatAtMost(double x) {
    const float f = static_cast<float>(x);
    return static_cast<double>(f) > x ? std::nextafter(f, -kInfinityF) : f;
}

// Whether frames from .. to - 1 are all paired.
bool allPaired(const uint8_t* paired, int from, int to) {
    return std::memchr(paired + from, 0, static_cast<std::size_t>(to - from)) == nullptr;
}

} // namespace

LazyDistanceMatrix::LazyDistanceMatrix(FrameView original, const ColumnBlocks& mimic, ReadPlan plan)
    : original_(original), mimic_(mimic), plan_(std::move(plan)), kernel_(blockKernel()),
      partKernel_(partBlockKernel()), leastKernel_(leastBlockKernel()), rows_(original.frames),
      cols_(mimic.columns()), blocksPerRow_(mimic.blocks()),
      keepUpTo_(plan_.maxShift + plan_.roundSpreads[0] - 1),
      midReachUpTo_(plan_.maxShift + plan_.roundSpreads[2] - 1),
      farReachUpTo_(plan_.maxShift +
                    *std::max_element(plan_.roundSpreads.begin(), plan_.roundSpreads.end()) - 1),
      arena_(static_cast<std::size_t>(rows_) * blocksPerRow_),
      table_(static_cast<std::size_t>(rows_) * blocksPerRow_, nullptr),
      minima_(static_cast<std::size_t>(rows_) * blocksPerRow_), orderPos_(rows_),
      aligned_(rows_, 0), rowBlocks_(rows_, 0),
      rowFloats_(static_cast<std::size_t>(kBatchRows) * original.bins), slotOfRow_(rows_, -1) {
    // Room for the most that one step computes at once: a batch of whole rows.
    const std::size_t reserve = static_cast<std::size_t>(kBatchRows) * blocksPerRow_;
    evictAbove_ = plan_.storedBlocksBudget > reserve ? plan_.storedBlocksBudget - reserve : 0;
    for (int i = 0; i < rows_; ++i)
        orderPos_[i] = i;
    for (std::size_t p = 0; p < plan_.rowOrder.size(); ++p) {
        const int32_t r = plan_.rowOrder[p];
        if (r >= 0 && r < rows_) orderPos_[r] = static_cast<int>(p);
    }
}

void LazyDistanceMatrix::enterRow(int i, int j) const {
    // Over its budget, the matrix lets go of the row it leaves: every pass visits the rows in
    // the same order, so that row is the one read again last.
    if (currentRow_ >= 0 && arena_.blocksLive() > evictAbove_) releaseRow(currentRow_);
    currentRow_ = i;
    rowStartColumn_ = j;
    const int pos = orderPos_[i];
    if (pos < lastPos_) { // the matcher started its next pass over the loudness order
        if (pass_ >= 1) dropSkippedRows(lastPos_ + 1, static_cast<int>(plan_.rowOrder.size()));
        ++pass_;
        lastPos_ = -1;
    }
    if (pass_ >= 1) dropSkippedRows(lastPos_ + 1, pos);
    lastPos_ = pos;
    setHeld(i);
}

void LazyDistanceMatrix::setHeld(int i) const {
    const int32_t slot = slotOfRow_[i];
    if (slot < 0) {
        heldCount_ = 0;
        return;
    }
    const RowSpan& span = batch_[slot];
    held_ = heldSlots_.data() + static_cast<std::size_t>(slot) * blocksPerRow_ * kBlockColumns;
    heldMinimaOfRow_ = heldMinima_.data() + static_cast<std::size_t>(slot) * blocksPerRow_;
    heldLo_ = span.heldFirst * kBlockColumns;
    heldCount_ = static_cast<unsigned>(std::min(span.heldEnd, cols_) - heldLo_);
}

// A round passes over the rows that are paired already; no later round reads them.
void LazyDistanceMatrix::dropSkippedRows(int fromPos, int toPos) const {
    for (int p = std::max(fromPos, 0); p < toPos; ++p) {
        const int32_t r = plan_.rowOrder[p];
        if (r >= 0 && r < rows_) releaseRow(r);
    }
}

void LazyDistanceMatrix::releaseRow(int r) const {
    if (rowBlocks_[r] == 0) return;
    double** row = table_.data() + static_cast<std::size_t>(r) * blocksPerRow_;
    for (int b = 0; b < blocksPerRow_; ++b) {
        if (row[b] == nullptr) continue;
        arena_.release(row[b]);
        row[b] = nullptr;
    }
    rowBlocks_[r] = 0;
}

double LazyDistanceMatrix::miss(int i, int j) const {
    computeMissing(i, j);
    if (static_cast<unsigned>(j - heldLo_) < heldCount_) return held_[j - heldLo_];
    return table_[static_cast<std::size_t>(i) * blocksPerRow_ + (j >> kShift)]
                 [j & (kBlockColumns - 1)];
}

// After it, entry (i, j) is held or stored.
void LazyDistanceMatrix::computeMissing(int i, int j) const {
    const int b = j >> kShift;
    if (pass_ == 0 && !aligned_[i]) {
        computeAlignmentBatch(orderPos_[i]);
        setHeld(i);
    } else {
        computeWindow(i, j);
    }
    if (table_[static_cast<std::size_t>(i) * blocksPerRow_ + b] == nullptr &&
        static_cast<unsigned>(j - heldLo_) >= heldCount_)
        computeStored(i, b);
}

namespace {
// Neighbouring blocks of one arena chunk, the second right after the first.
bool followsInChunk(const double* first, const double* second) {
    const auto a = reinterpret_cast<std::uintptr_t>(first);
    const auto b = reinterpret_cast<std::uintptr_t>(second);
    return first != nullptr && second != nullptr && b == a + kBlockColumns * sizeof(double) &&
           a / BlockArena::kChunkBytes == b / BlockArena::kChunkBytes;
}
} // namespace

LazyDistanceMatrix::RowRun LazyDistanceMatrix::storedRun(int i, int j) const {
    const double* const* row = table_.data() + static_cast<std::size_t>(i) * blocksPerRow_;
    int lo = j >> kShift;
    if (row[lo] == nullptr) {
        computeMissing(i, j);
        if (static_cast<unsigned>(j - heldLo_) < heldCount_)
            return {held_, static_cast<std::size_t>(heldLo_), heldCount_, heldMinimaOfRow_};
    }
    int hi = lo;
    while (lo > 0 && followsInChunk(row[lo - 1], row[lo]))
        --lo;
    while (hi + 1 < blocksPerRow_ && followsInChunk(row[hi], row[hi + 1]))
        ++hi;
    const int first = lo * kBlockColumns;
    const int end = std::min((hi + 1) * kBlockColumns, cols_);
    return {row[lo], static_cast<std::size_t>(first), static_cast<std::size_t>(end - first),
            minimumSlot(i, lo)};
}

void LazyDistanceMatrix::computeStored(int i, int b) const {
    double* out = arena_.allocate();
    table_[static_cast<std::size_t>(i) * blocksPerRow_ + b] = out;
    ++rowBlocks_[i];
    ++computedBlocks_;
    computeWithBound(rowAsFloat(i, 0), b, out, minimumSlot(i, b));
}

void LazyDistanceMatrix::computeWithBound(const float* row, int b, double* out,
                                          float* minimum) const {
    double least;
    leastKernel_(row, mimic_.block(b), original_.bins, out, &least);
    *minimum = floatAtMost(least);
}

// Rounding each value to float once gives the same floats as rounding it at every use.
const float* LazyDistanceMatrix::rowAsFloat(int i, std::size_t buffer) const {
    float* out = rowFloats_.data() + buffer * original_.bins;
    const double* in = original_.data + static_cast<std::size_t>(i) * original_.bins;
    for (int k = 0; k < original_.bins; ++k)
        out[k] = static_cast<float>(in[k]);
    return out;
}

// Work items are in block order, so neighbouring items share the mimic block in cache.
void LazyDistanceMatrix::run(const std::vector<Work>& work) const {
    computedBlocks_ += work.size();
    const int bins = original_.bins;
    auto compute = [&](std::size_t w) {
        const Work& item = work[w];
        if (item.columns < kBlockColumns) {
            partKernel_(item.row, mimic_.block(item.block), bins, item.columns, item.out);
        } else if (item.minimum) {
            computeWithBound(item.row, item.block, item.out, item.minimum);
        } else {
            kernel_(item.row, mimic_.block(item.block), bins, item.out);
        }
    };
    if (work.size() < kParallelMinBlocks) {
        for (std::size_t w = 0; w < work.size(); ++w)
            compute(w);
        return;
    }
    forBlocks(0, work.size(), 1, [&](std::size_t begin, std::size_t end) {
        for (std::size_t w = begin; w != end; ++w)
            compute(w);
    });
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
        RowSpan span{r, lo >> kShift, -1, 0, -1, end};
        if (storedEnd > lo) span.storedLast = (storedEnd - 1) >> kShift;
        if (storedEnd < end) {
            span.heldFirst = std::max(span.storedLast + 1, storedEnd >> kShift);
            span.heldLast = (end - 1) >> kShift;
        }
        if (span.heldFirst <= span.heldLast) slotOfRow_[r] = static_cast<int32_t>(batch_.size());
        firstBlock = std::min(firstBlock, span.storedFirst);
        lastBlock = std::max({lastBlock, span.storedLast, span.heldLast});
        batch_.push_back(span);
    }
    if (batch_.empty()) return;

    std::vector<const float*> rowFloats(batch_.size());
    for (std::size_t s = 0; s < batch_.size(); ++s)
        rowFloats[s] = rowAsFloat(batch_[s].row, s);
    // A row's new blocks are taken side by side, so that the matcher reads the row's band as
    // one run of memory; the kernel still runs block by block across the rows.
    fresh_.assign(batch_.size() * blocksPerRow_, 0);
    for (std::size_t s = 0; s < batch_.size(); ++s) {
        const RowSpan& span = batch_[s];
        double** row = table_.data() + static_cast<std::size_t>(span.row) * blocksPerRow_;
        for (int b = span.storedFirst; b <= span.storedLast; ++b) {
            if (row[b] != nullptr) continue;
            row[b] = arena_.allocate();
            ++rowBlocks_[span.row];
            fresh_[s * blocksPerRow_ + b] = 1;
        }
    }
    work_.clear();
    for (int b = firstBlock; b <= lastBlock; ++b) {
        for (std::size_t s = 0; s < batch_.size(); ++s) {
            const RowSpan& span = batch_[s];
            if (b >= span.storedFirst && b <= span.storedLast) {
                if (fresh_[s * blocksPerRow_ + b])
                    work_.push_back({rowFloats[s], b,
                                     table_[static_cast<std::size_t>(span.row) * blocksPerRow_ + b],
                                     kBlockColumns, minimumSlot(span.row, b)});
            } else if (b >= span.heldFirst && b <= span.heldLast) {
                if (heldSlots_.empty()) {
                    heldSlots_.resize(static_cast<std::size_t>(kBatchRows) * blocksPerRow_ *
                                      kBlockColumns);
                    heldMinima_.resize(static_cast<std::size_t>(kBatchRows) * blocksPerRow_);
                }
                const std::size_t at = s * blocksPerRow_ + (b - span.heldFirst);
                double* out = heldSlots_.data() + at * kBlockColumns;
                // Of the row's last block, only what the alignment reads is computed; a read
                // beyond it is a miss that computes the whole block. Such a block's bound
                // skips nothing.
                const int32_t columns =
                    std::min<int32_t>(kBlockColumns, span.heldEnd - b * kBlockColumns);
                heldMinima_[at] = 0.0f;
                work_.push_back({rowFloats[s], b, out, columns,
                                 columns == kBlockColumns ? &heldMinima_[at] : nullptr});
                ++heldBlocks_;
            }
        }
    }
    run(work_);
    keepFarPartOfUnlikelyRows();
}

// Rows that find no close partner near their diagonal go on to the wider rounds, which read
// what the alignment read beyond the first round's window again: keep it for them.
void LazyDistanceMatrix::keepFarPartOfUnlikelyRows() const {
    for (std::size_t s = 0; s < batch_.size(); ++s) {
        const RowSpan& span = batch_[s];
        if (span.heldFirst > span.heldLast || span.storedFirst > span.storedLast) continue;
        float nearest = kInfinityF;
        for (int b = span.storedFirst; b <= span.storedLast; ++b)
            nearest = std::min(nearest, *minimumSlot(span.row, b));
        if (nearest < plan_.firstRoundThreshold) continue;
        const int32_t reach = nearest < plan_.narrowRoundsThreshold ? midReachUpTo_ : farReachUpTo_;
        const int last =
            std::min<int64_t>(span.heldLast, (static_cast<int64_t>(span.row) + reach) >> kShift);
        // Within the budget only: what is not kept is computed again when read.
        if (arena_.blocksLive() + static_cast<std::size_t>(last - span.heldFirst + 1) > evictAbove_)
            continue;
        for (int b = span.heldFirst; b <= last; ++b) {
            // A block computed in part only is left to be computed whole when read.
            if (span.heldEnd < std::min(cols_, (b + 1) * kBlockColumns)) break;
            double* cell = arena_.allocate();
            const std::size_t at = s * blocksPerRow_ + (b - span.heldFirst);
            const double* held = heldSlots_.data() + at * kBlockColumns;
            std::copy(held, held + kBlockColumns, cell);
            table_[static_cast<std::size_t>(span.row) * blocksPerRow_ + b] = cell;
            *minimumSlot(span.row, b) = heldMinima_[at];
            ++rowBlocks_[span.row];
        }
    }
}

int32_t LazyDistanceMatrix::spreadOfPass(int pass) const {
    int32_t spread = 0;
    if (pass >= 1 && pass <= static_cast<int>(plan_.roundSpreads.size()))
        spread = plan_.roundSpreads[pass - 1];
    else
        spread = *std::max_element(plan_.roundSpreads.begin(), plan_.roundSpreads.end());
    return std::max(spread, 1);
}

bool LazyDistanceMatrix::addWindow(int i, int first, int last, std::size_t buffer) const {
    first = std::max(0, first) >> kShift;
    last = std::min(cols_ - 1, last) >> kShift;
    double** row = table_.data() + static_cast<std::size_t>(i) * blocksPerRow_;
    const float* floats = nullptr;
    for (int b = first; b <= last; ++b) {
        if (row[b] != nullptr) continue;
        // A block of paired frames only is never read again.
        if (paired_ != nullptr &&
            allPaired(paired_, b * kBlockColumns, std::min(cols_, (b + 1) * kBlockColumns)))
            continue;
        if (floats == nullptr) floats = rowAsFloat(i, buffer);
        row[b] = arena_.allocate();
        ++rowBlocks_[i];
        work_.push_back({floats, b, row[b], kBlockColumns, minimumSlot(i, b)});
    }
    return floats != nullptr;
}

void LazyDistanceMatrix::computeWindow(int i, int j) const {
    // The later rounds read the rows left unpaired, whose windows are full of frames already
    // paired that they skip: they compute only the blocks they read.
    if (pass_ >= 2) {
        computeStored(i, j >> kShift);
        return;
    }
    // A round reads its window around the centre, which is where it starts reading the row.
    const int center = pass_ >= 1 ? rowStartColumn_ : j;
    const int32_t spread = spreadOfPass(pass_);
    work_.clear();
    std::size_t buffers = 0;
    buffers += addWindow(i, std::min(j, center - spread + 1), std::max(j, center + spread - 1), 0);
    if (pass_ == 1) {
        // The first round reads every row that is not cut at the same offset from its diagonal:
        // compute the rows it reads next along with this one.
        const int offset = center - i;
        const int32_t cut = plan_.cutRows;
        for (std::size_t p = orderPos_[i] + 1;
             p < plan_.rowOrder.size() && buffers < static_cast<std::size_t>(kBatchRows); ++p) {
            const int32_t r = plan_.rowOrder[p];
            if (r < 0 || r >= rows_ || r < cut || r > rows_ - cut) continue;
            buffers += addWindow(r, r + offset - spread + 1, r + offset + spread - 1, buffers);
        }
    }
    run(work_);
}

void LazyDistanceMatrix::prepareRow(std::size_t row, std::size_t start, std::size_t first,
                                    std::size_t end, const uint8_t* paired) const {
    const int i = static_cast<int>(row);
    paired_ = paired;
    if (i != currentRow_) enterRow(i, static_cast<int>(start));
    // The alignment and the first round compute ahead across rows already.
    if (pass_ < 2) return;
    const int lo = static_cast<int>(first);
    const int hi = std::min(static_cast<int>(end), cols_);
    if (lo >= hi) return;
    double** cells = table_.data() + static_cast<std::size_t>(i) * blocksPerRow_;
    const float* floats = nullptr;
    work_.clear();
    for (int b = lo >> kShift; b <= (hi - 1) >> kShift; ++b) {
        const int from = std::max(lo, b * kBlockColumns);
        const int to = std::min(hi, (b + 1) * kBlockColumns);
        if (cells[b] != nullptr || static_cast<unsigned>(from - heldLo_) < heldCount_) continue;
        if (allPaired(paired, from, to)) continue;
        if (floats == nullptr) floats = rowAsFloat(i, 0);
        cells[b] = arena_.allocate();
        ++rowBlocks_[i];
        work_.push_back({floats, b, cells[b], kBlockColumns, minimumSlot(i, b)});
    }
    run(work_);
}

LazyDistanceMatrix::Stats LazyDistanceMatrix::stats() const {
    Stats s;
    s.computedBlocks = computedBlocks_;
    s.storedBlocks = arena_.blocksLive();
    s.peakStoredBlocks = arena_.peakBlocks();
    s.heldBlocks = heldBlocks_;
    return s;
}

} // namespace fastscore
