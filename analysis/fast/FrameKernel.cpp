/*
 * Computes the distances from one frame to the columns of a block with portable vector code, and
 * chooses the kernels for this CPU. The portable kernels share one summing routine, whose lanes
 * follow the scalar order of frameDistance. The choice is made on the first request and kept, so
 * the kernels and the name handed out belong to the same set.
 */
#include "analysis/fast/FrameKernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace fastscore {

namespace {

// Portable vector path: GCC/Clang vector extensions lower to SSE2 on x86-64 and
// to NEON on ARM. Each lane runs the scalar sequence of operations unchanged.
typedef float F32x4 __attribute__((vector_size(16)));
typedef int32_t I32x4 __attribute__((vector_size(16)));
// Twice the width of F32x4, so four floats widen into four doubles lane by lane.
typedef double F64x4 __attribute__((vector_size(32)));

constexpr int kLanes = 4;
constexpr int kGroups = kBlockColumns / kLanes;

// Copying through memcpy lets p have any float alignment.
inline F32x4 load4(const float* p) {
    F32x4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The first `groups` groups of kLanes columns of the block into out, each lane summing its
// pair in bin order.
inline void sumGroups(const float* row, const float* block, int bins, int groups, double* out) {
    F64x4 sum[kGroups] = {};
    // Clearing the sign bit gives the absolute value, as std::fabs does in the scalar version.
    const I32x4 magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    for (int k = 0; k < bins; ++k) {
        const F32x4 a = {row[k], row[k], row[k], row[k]};
        // Start of bin k: its 32 column values lie side by side.
        const float* b = block + static_cast<std::size_t>(k) * kBlockColumns;
        for (int g = 0; g < groups; ++g) {
            // The subtraction stays in float and only the sum is in double. Widening first would
            // change the low bits, and the result would no longer equal frameDistance.
            const F32x4 d = a - load4(b + g * kLanes);
            const F32x4 absd = reinterpret_cast<F32x4>(reinterpret_cast<I32x4>(d) & magnitude);
            sum[g] += __builtin_convertvector(absd, F64x4);
        }
    }
    // Copies only the groups that were summed, leaving the rest of out untouched.
    std::memcpy(out, sum, sizeof(F64x4) * static_cast<std::size_t>(groups));
}

} // namespace

void blockKernelPortable(const float* row, const float* block, int bins, double* out) {
    sumGroups(row, block, bins, kGroups, out);
}

void partBlockKernelPortable(const float* row, const float* block, int bins, int columns,
                             double* out) {
    // Rounds up to whole groups of four: 5 columns take 2 groups and set out[0] to out[7], 9
    // columns take 3 and set 12 entries.
    sumGroups(row, block, bins, (columns + kLanes - 1) / kLanes, out);
}

void leastBlockKernelPortable(const float* row, const float* block, int bins, double* out,
                              double* least) {
    blockKernelPortable(row, block, bins, out);
    // Starting at infinity and replacing only on a true less-than passes over NaN entries, since
    // comparing with NaN is false.
    double m = std::numeric_limits<double>::infinity();
    for (int c = 0; c < kBlockColumns; ++c)
        m = out[c] < m ? out[c] : m;
    *least = m;
}

double frameDistance(const float* a, const float* b, int bins) {
    double sum = 0.0;
    for (int k = 0; k < bins; ++k)
        sum += static_cast<double>(std::fabs(a[k] - b[k]));
    return sum;
}

namespace {

struct Choice {
    BlockKernel kernel;
    PartBlockKernel part;
    LeastBlockKernel least;
    const char* name;
};

// Only the first AVX2 getter is tested, so the other two must return a kernel whenever it does.
Choice choose() {
    if (BlockKernel avx2 = blockKernelAvx2())
        return {avx2, partBlockKernelAvx2(), leastBlockKernelAvx2(), "avx2"};
    return {blockKernelPortable, partBlockKernelPortable, leastBlockKernelPortable, "portable"};
}

// A function-local static is initialised once, on the first call, even when several threads arrive
// together.
const Choice& chosen() {
    static const Choice choice = choose();
    return choice;
}

} // namespace

BlockKernel blockKernel() {
    return chosen().kernel;
}
PartBlockKernel partBlockKernel() {
    return chosen().part;
}
LeastBlockKernel leastBlockKernel() {
    return chosen().least;
}
const char* blockKernelName() {
    return chosen().name;
}

} // namespace fastscore
