/*
 * Hands out fixed-size blocks of doubles cut from large aligned chunks. A request is served from
 * the released blocks first, then from the next unused index, and a new chunk is made only when
 * that index passes the last one. Chunks are freed only with the arena, so block pointers stay
 * valid while the chunk list grows.
 */
#include "analysis/fast/BlockArena.h"

#include <new>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace fastscore {

BlockArena::BlockArena(std::size_t maxBlocks) : maxBlocks_(maxBlocks) {}

BlockArena::~BlockArena() = default;

// The alignment passed here must match the one used in newChunk.
void BlockArena::ChunkFree::operator()(double* p) const {
    ::operator delete[](p, std::align_val_t{kChunkBytes});
}

BlockArena::Chunk BlockArena::newChunk() {
    void* p = ::operator new[](kChunkBytes, std::align_val_t{kChunkBytes});
#if defined(MADV_HUGEPAGE)
    // Only a hint: without large pages the chunk works the same.
    madvise(p, kChunkBytes, MADV_HUGEPAGE);
#endif
    return Chunk(static_cast<double*>(p));
}

double* BlockArena::allocate() {
    if (!free_.empty()) {
        double* block = free_.back();
        free_.pop_back();
        return block;
    }
    // next_ counts distinct blocks, so released ones can still be reused once the limit is
    // reached.
    if (next_ >= maxBlocks_) throw std::length_error("block arena exhausted");
    const std::size_t index = next_++;
    // A block is 256 bytes, so a chunk holds 8192: index 8191 is the last of chunk 0, and index
    // 8192 opens chunk 1 at offset 0.
    if (index / kChunkBlocks >= chunks_.size()) chunks_.push_back(newChunk());
    return chunks_[index / kChunkBlocks].get() + (index % kChunkBlocks) * kBlockColumns;
}

} // namespace fastscore
