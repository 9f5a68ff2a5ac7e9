/*
 * Converts both inputs to the kernel's float layouts, then fills the output in parallel over
 * ranges of column blocks and rows, running the kernel on one row and one block at a time.
 */
#include "analysis/fast/FullDistanceMatrix.h"

#include <algorithm>
#include <cstring>

#include "analysis/fast/FrameKernel.h"
#include "engine/Parallel.h"

namespace fastscore {

void fullDistanceMatrix(FrameView original, FrameView mimic, double* out) {
    if (original.frames <= 0 || mimic.frames <= 0) return;
    const FloatRows rows(original);
    const ColumnBlocks blocks(mimic);
    const BlockKernel kernel = blockKernel();
    const int cols = mimic.frames;
    engine::parallelFor2d(0, static_cast<std::size_t>(blocks.blocks()), 4, 0,
                          static_cast<std::size_t>(rows.rows()), 32,
                          [&](std::size_t blockBegin, std::size_t blockEnd, std::size_t rowBegin,
                              std::size_t rowEnd) {
                              // The kernel writes a full block of distances, padding included, so
                              // it goes to a local buffer rather than straight into out, where the
                              // last block would run past the row's end.
                              double distances[kBlockColumns];
                              for (int b = int(blockBegin); b != int(blockEnd); ++b) {
                                  const int first = b * kBlockColumns;
                                  // With 70 columns, block 2 starts at column 64 and only 6
                                  // distances are copied.
                                  const int count = std::min(kBlockColumns, cols - first);
                                  for (int i = int(rowBegin); i != int(rowEnd); ++i) {
                                      kernel(rows.row(i), blocks.block(b), rows.bins(), distances);
                                      std::memcpy(out + static_cast<std::size_t>(i) * cols + first,
                                                  distances, count * sizeof(double));
                                  }
                              }
                          });
}

} // namespace fastscore
