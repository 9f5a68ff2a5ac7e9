#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

namespace engine {

// Single-producer single-consumer ring of samples: one thread push()es, one other thread
// pop()s, neither locks nor allocates after construction. For the audio devices' threads.
template <class T = float> class SpscRingBuffer {
  public:
    explicit SpscRingBuffer(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {}

    // Appends up to n values; returns how many fitted.
    std::size_t push(const T* values, std::size_t n) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        std::size_t tail = tail_.load(std::memory_order_acquire);
        n = std::min(n, ring_.size() - (head - tail));
        for (std::size_t i = 0; i < n; ++i)
            ring_[(head + i) % ring_.size()] = values[i];
        head_.store(head + n, std::memory_order_release);
        return n;
    }
    // Moves up to n values out; returns how many there were.
    std::size_t pop(T* out, std::size_t n) {
        std::size_t tail = tail_.load(std::memory_order_relaxed);
        std::size_t head = head_.load(std::memory_order_acquire);
        n = std::min(n, head - tail);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = ring_[(tail + i) % ring_.size()];
        tail_.store(tail + n, std::memory_order_release);
        return n;
    }
    // Consumer side: drops everything queued.
    void discard() {
        tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
    }
    std::size_t size() const {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }
    std::size_t capacity() const { return ring_.size(); }

  private:
    std::vector<T> ring_;
    std::atomic<std::size_t> head_{0}, tail_{0}; // monotonic counts written / read
};

} // namespace engine
