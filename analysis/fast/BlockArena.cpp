#include "analysis/fast/BlockArena.h"

#include <stdexcept>

namespace fastscore {

BlockArena::BlockArena(std::size_t maxBlocks) : maxBlocks_(maxBlocks) {}

BlockArena::~BlockArena() = default;

double* BlockArena::allocate() {
    if (!free_.empty()) {
        double* block = free_.back();
        free_.pop_back();
        return block;
    }
    if (next_ >= maxBlocks_) throw std::length_error("block arena exhausted");
    const std::size_t index = next_++;
    if (index / kChunkBlocks >= chunks_.size())
        chunks_.push_back(std::make_unique_for_overwrite<double[]>(kChunkBlocks * kBlockColumns));
    return chunks_[index / kChunkBlocks].get() + (index % kChunkBlocks) * kBlockColumns;
}

std::size_t BlockArena::bytesReserved() const {
    return chunks_.size() * kChunkBlocks * kBlockColumns * sizeof(double);
}

} // namespace fastscore
