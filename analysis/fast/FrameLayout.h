#pragma once
#include <cstddef>
#include <memory>

// Float copies of a spectrogram's frames in the two layouts the distance kernel reads:
// frame-major rows for the original, bin-major column blocks for the mimic. Rounding
// each value to float once here gives the same floats as rounding it at every use.
namespace fastscore {

// A read-only view of contiguous frames x bins doubles.
struct FrameView {
    const double* data = nullptr;
    int frames = 0;
    int bins = 0;
};

class FloatRows {
  public:
    explicit FloatRows(FrameView view);
    const float* row(int i) const { return data_.get() + static_cast<std::size_t>(i) * bins_; }
    int rows() const { return rows_; }
    int bins() const { return bins_; }
    std::size_t bytes() const { return static_cast<std::size_t>(rows_) * bins_ * sizeof(float); }

  private:
    int rows_;
    int bins_;
    std::unique_ptr<float[]> data_;
};

// Blocks of kBlockColumns frames, each stored bin-major; the last block is padded
// with silent frames.
class ColumnBlocks {
  public:
    explicit ColumnBlocks(FrameView view);
    const float* block(int b) const { return data_.get() + static_cast<std::size_t>(b) * stride(); }
    int blocks() const { return blocks_; }
    int columns() const { return columns_; }
    int bins() const { return bins_; }
    std::size_t bytes() const {
        return static_cast<std::size_t>(blocks_) * stride() * sizeof(float);
    }

  private:
    std::size_t stride() const;
    int columns_;
    int bins_;
    int blocks_;
    std::unique_ptr<float[]> data_;
};

} // namespace fastscore
