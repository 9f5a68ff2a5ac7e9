#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/fast/FrameKernel.h"

namespace fastscore {

// Storage for computed blocks of kBlockColumns doubles, taken from chunks that are
// allocated only when first needed. Safe to allocate from several threads at once.
class BlockArena {
  public:
    explicit BlockArena(std::size_t maxBlocks);
    ~BlockArena();
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    double* allocate();
    std::size_t blocksUsed() const { return next_.load(std::memory_order_relaxed); }
    std::size_t bytesReserved() const;

    static constexpr std::size_t kChunkBlocks = 2048;

  private:
    std::atomic<std::size_t> next_{0};
    std::size_t maxBlocks_;
    std::unique_ptr<std::atomic<double*>[]> chunks_;
    std::size_t chunkCount_;
};

} // namespace fastscore
