#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "analysis/fast/FrameKernel.h"

namespace fastscore {

// Storage for computed blocks of kBlockColumns doubles, taken from chunks that are
// allocated only when first needed; released blocks are handed out again first.
// One thread allocates and releases; the blocks may then be filled from any thread.
class BlockArena {
  public:
    explicit BlockArena(std::size_t maxBlocks);
    ~BlockArena();
    BlockArena(const BlockArena&) = delete;
    BlockArena& operator=(const BlockArena&) = delete;

    double* allocate();
    void release(double* block) { free_.push_back(block); }
    // Blocks handed out and not released.
    std::size_t blocksLive() const { return next_ - free_.size(); }
    // The most blocks handed out at once (released blocks are handed out again first).
    std::size_t peakBlocks() const { return next_; }

    // One chunk is one 2 MiB page where the system offers large pages: the matcher's
    // scattered reads then miss the address cache far less often.
    static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
    static constexpr std::size_t kChunkBlocks = kChunkBytes / (kBlockColumns * sizeof(double));

  private:
    struct ChunkFree {
        void operator()(double* p) const;
    };
    using Chunk = std::unique_ptr<double[], ChunkFree>;
    static Chunk newChunk();

    std::size_t next_ = 0;
    std::vector<double*> free_;
    std::vector<Chunk> chunks_;
    std::size_t maxBlocks_;
};

} // namespace fastscore
