#include "analysis/fast/BlockArena.h"

#include <stdexcept>

namespace fastscore {

BlockArena::BlockArena(std::size_t maxBlocks)
    : maxBlocks_(maxBlocks), chunkCount_((maxBlocks + kChunkBlocks - 1) / kChunkBlocks) {
    chunks_ = std::make_unique<std::atomic<double*>[]>(chunkCount_);
    for (std::size_t c = 0; c < chunkCount_; ++c)
        chunks_[c].store(nullptr);
}

BlockArena::~BlockArena() {
    for (std::size_t c = 0; c < chunkCount_; ++c)
        delete[] chunks_[c].load();
}

double* BlockArena::allocate() {
    const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
    if (index >= maxBlocks_) throw std::length_error("block arena exhausted");
    std::atomic<double*>& chunk = chunks_[index / kChunkBlocks];
    double* base = chunk.load(std::memory_order_acquire);
    if (base == nullptr) {
        double* fresh = new double[kChunkBlocks * kBlockColumns];
        if (chunk.compare_exchange_strong(base, fresh, std::memory_order_acq_rel)) {
            base = fresh;
        } else {
            delete[] fresh; // another thread installed the chunk first; base holds it
        }
    }
    return base + (index % kChunkBlocks) * kBlockColumns;
}

std::size_t BlockArena::bytesReserved() const {
    std::size_t chunks = 0;
    for (std::size_t c = 0; c < chunkCount_; ++c)
        chunks += chunks_[c].load() != nullptr;
    return chunks * kChunkBlocks * kBlockColumns * sizeof(double);
}

} // namespace fastscore
