#pragma once
#include <atomic>
#include <cstddef>
#include <memory>

namespace platform {

// Single-producer single-consumer ring of samples. One thread pushes, one other thread pops;
// neither locks nor allocates after construction, so the audio callbacks may use it.
// The capacity is rounded up to a power of two; one slot is never filled, so that full and
// empty can be told apart from the two indices alone.
template <class T> class SpscRing {
  public:
    explicit SpscRing(std::size_t minCapacity) {
        std::size_t cap = 2;
        while (cap < minCapacity + 1)
            cap <<= 1;
        mask_ = cap - 1;
        buffer_ = std::make_unique<T[]>(cap);
    }
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const { return mask_; }

    // Producer side: copies as many of the n values as fit; returns how many.
    std::size_t push(const T* values, std::size_t n) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t head = head_.load(std::memory_order_acquire);
        const std::size_t room = mask_ - ((tail - head) & mask_);
        if (n > room) n = room;
        for (std::size_t i = 0; i < n; ++i)
            buffer_[(tail + i) & mask_] = values[i];
        tail_.store((tail + n) & mask_, std::memory_order_release);
        return n;
    }

    // Consumer side: moves up to n values out; returns how many.
    std::size_t pop(T* out, std::size_t n) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        const std::size_t avail = (tail - head) & mask_;
        if (n > avail) n = avail;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = buffer_[(head + i) & mask_];
        head_.store((head + n) & mask_, std::memory_order_release);
        return n;
    }

    // Values waiting; exact on either side's own thread, a snapshot elsewhere.
    std::size_t size() const {
        return (tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire)) &
               mask_;
    }

    // Consumer side: drops everything waiting.
    void clear() { head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release); }

  private:
    std::size_t mask_ = 0;
    std::unique_ptr<T[]> buffer_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

} // namespace platform
