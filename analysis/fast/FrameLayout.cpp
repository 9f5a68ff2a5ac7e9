/*
 * Copies a view's doubles into float buffers once, at construction, so the view's memory is not
 * read afterwards.
 */
#include "analysis/fast/FrameLayout.h"

#include "analysis/fast/FrameKernel.h"

namespace fastscore {

FloatRows::FloatRows(FrameView view)
    : rows_(view.frames), bins_(view.bins),
      data_(new float[static_cast<std::size_t>(rows_) * bins_]) { // every value written below
    const std::size_t n = static_cast<std::size_t>(rows_) * bins_;
    for (std::size_t k = 0; k < n; ++k)
        data_[k] = static_cast<float>(view.data[k]);
}

// The initialiser of data_ calls stride(), which reads bins_, so bins_ and blocks_ must stay
// declared before data_. make_unique zeroes the floats, which fills the padding columns.
ColumnBlocks::ColumnBlocks(FrameView view)
    : columns_(view.frames), bins_(view.bins),
      blocks_((view.frames + kBlockColumns - 1) / kBlockColumns),
      data_(std::make_unique<float[]>(static_cast<std::size_t>(blocks_) * stride())) {
    for (int j = 0; j < columns_; ++j) {
        // With 32 columns a block, frame 37 starts at block 1, column 5, and its bins lie 32
        // floats apart.
        float* out = data_.get() + static_cast<std::size_t>(j / kBlockColumns) * stride() +
                     j % kBlockColumns;
        const double* frame = view.data + static_cast<std::size_t>(j) * bins_;
        for (int k = 0; k < bins_; ++k)
            out[static_cast<std::size_t>(k) * kBlockColumns] = static_cast<float>(frame[k]);
    }
}

std::size_t ColumnBlocks::stride() const {
    return static_cast<std::size_t>(bins_) * kBlockColumns;
}

} // namespace fastscore
