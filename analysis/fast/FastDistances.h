#pragma once
#include <cstddef>
#include <vector>

#include "analysis/DistanceMatrix.h"
#include "analysis/fast/FrameLayout.h"
#include "analysis/fast/LazyDistanceMatrix.h"
#include "state/Amplitudes.h"
#include "state/Globals.h"
#include "state/Spectrogram.h"

namespace fastscore {

// The distances the matching of `original` against `mimic` reads, computed on first read
// in parallel blocks with the fast kernel; the same values as the dense matrix.
// `loudestFirst` is the loudness list the matching visits the frames by.
class FastDistances {
  public:
    FastDistances(const Spectrogram& original, const Spectrogram& mimic,
                  const std::vector<Amplitudes>& loudestFirst, Globals::Difficulty difficulty);

    std::size_t rows() const { return lazy_.rows(); }
    std::size_t cols() const { return lazy_.cols(); }
    double operator()(std::size_t i, std::size_t j) const { return lazy_(i, j); }
    LazyDistanceMatrix::RowRun rowRun(std::size_t i, std::size_t j) const {
        return lazy_.rowRun(i, j);
    }

    void prepareRow(std::size_t row, std::size_t start, std::size_t first, std::size_t end,
                    const uint8_t* paired) const {
        lazy_.prepareRow(row, start, first, end, paired);
    }

    LazyDistanceMatrix::Stats stats() const { return lazy_.stats(); }

  private:
    ColumnBlocks mimic_;
    LazyDistanceMatrix lazy_;
};

static_assert(FrameDistances<FastDistances>);

// What the matching reads of an R x C matrix: its visiting order, its edge cuts and the
// spreads of its rounds at this difficulty.
ReadPlan matchingReadPlan(std::size_t rows, std::size_t cols,
                          const std::vector<Amplitudes>& loudestFirst,
                          Globals::Difficulty difficulty);

// Every distance of original against mimic, with the fast kernel (for the diagrams).
DistanceMatrix fullDistanceMatrix(const Spectrogram& original, const Spectrogram& mimic);

} // namespace fastscore
