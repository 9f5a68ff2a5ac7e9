#include "analysis/fast/FullDistanceMatrix.h"

#include <algorithm>
#include <cstring>

#include <tbb/blocked_range2d.h>

#include "analysis/fast/FrameKernel.h"
#include "analysis/fast/ParallelBlocks.h"

namespace fastscore {

void fullDistanceMatrix(FrameView original, FrameView mimic, double* out) {
    if (original.frames <= 0 || mimic.frames <= 0) return;
    const FloatRows rows(original);
    const ColumnBlocks blocks(mimic);
    const BlockKernel kernel = blockKernel();
    const int cols = mimic.frames;
    forBlocks(tbb::blocked_range2d<int>(0, blocks.blocks(), 4, 0, rows.rows(), 32),
              [&](const tbb::blocked_range2d<int>& range) {
                  double distances[kBlockColumns];
                  for (int b = range.rows().begin(); b != range.rows().end(); ++b) {
                      const int first = b * kBlockColumns;
                      const int count = std::min(kBlockColumns, cols - first);
                      for (int i = range.cols().begin(); i != range.cols().end(); ++i) {
                          kernel(rows.row(i), blocks.block(b), rows.bins(), distances);
                          std::memcpy(out + static_cast<std::size_t>(i) * cols + first, distances,
                                      count * sizeof(double));
                      }
                  }
              });
}

} // namespace fastscore
