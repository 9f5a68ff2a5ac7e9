#pragma once
#include <cstddef>

// Distance kernel of the fast scorer.
//
// The distance of two frames is the sum, sequential over the bins and in double,
// of |a - b| taken in float after rounding both values to float. The kernel keeps
// exactly that order of additions for every pair and vectorises across mimic
// frames instead: the mimic's frames are stored bin-major in blocks of
// kBlockColumns, so one SIMD lane accumulates one pair.
namespace fastscore {

inline constexpr int kBlockColumns = 32;

// out[c] = distance of `row` (bins floats) to column c of `block`, a bin-major
// block (bins x kBlockColumns floats, column c of bin k at block[k * kBlockColumns + c]).
using BlockKernel = void (*)(const float* row, const float* block, int bins, double* out);

// As BlockKernel for the first `columns` (1 .. kBlockColumns) columns of the block only, with
// the same bits for each: out[c] is set for c < columns and may be set up to the next
// multiple of 8; the rest of out is left alone.
using PartBlockKernel = void (*)(const float* row, const float* block, int bins, int columns,
                                 double* out);

// As BlockKernel, and *least is set to the smallest of out[0 .. kBlockColumns - 1], leaving out
// entries that are not numbers (+infinity when none is one).
using LeastBlockKernel = void (*)(const float* row, const float* block, int bins, double* out,
                                  double* least);

// The best kernel for the CPU this process runs on, chosen once.
BlockKernel blockKernel();
// Its counterpart that also finds the block's least entry.
LeastBlockKernel leastBlockKernel();
// Its counterpart for part of a block.
PartBlockKernel partBlockKernel();
// Name of that kernel ("avx2" or "portable"), for benchmarks and logs.
const char* blockKernelName();

// The individual kernels, for tests that compare them.
void blockKernelPortable(const float* row, const float* block, int bins, double* out);
void partBlockKernelPortable(const float* row, const float* block, int bins, int columns,
                             double* out);
void leastBlockKernelPortable(const float* row, const float* block, int bins, double* out,
                              double* least);
// Null when this build or this CPU has no AVX2 kernel.
BlockKernel blockKernelAvx2();
PartBlockKernel partBlockKernelAvx2();
LeastBlockKernel leastBlockKernelAvx2();

// The reference distance of one pair, the order of operations the kernels keep.
double frameDistance(const float* a, const float* b, int bins);

} // namespace fastscore
