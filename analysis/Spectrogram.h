#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

// A sequence of equally long frames of magnitudes, stored row-major in one block:
// frame i occupies [i * bins(), (i + 1) * bins()). Shared between threads as
// std::shared_ptr<const Spectrogram> once it is complete.
class Spectrogram {
  public:
    // Tag of the constructor whose values are left unset, for a producer that writes every
    // value: a large spectrogram is then touched once instead of twice.
    struct Unset {};

    Spectrogram() = default;
    Spectrogram(std::size_t frames, std::size_t bins)
        : frames_(frames), bins_(bins), values_(frames * bins, 0.0) {}
    Spectrogram(std::size_t frames, std::size_t bins, Unset)
        : frames_(frames), bins_(bins), values_(frames * bins) {}

    std::size_t frames() const { return frames_; }
    std::size_t bins() const { return bins_; }
    bool empty() const { return frames_ == 0; }

    std::span<const double> frame(std::size_t i) const {
        return {values_.data() + i * bins_, bins_};
    }
    std::span<double> frame(std::size_t i) { return {values_.data() + i * bins_, bins_}; }

    // All values, frame after frame.
    std::span<const double> values() const { return {values_.data(), frames_ * bins_}; }

    // Keeps only the first n frames (n <= frames()), for an extraction stopped early.
    void truncate(std::size_t n) {
        if (n < frames_) {
            frames_ = n;
            values_.resize(n * bins_);
        }
    }

  private:
    // Elements made without a value are left unset instead of zeroed.
    template <class T> struct UnsetAllocator : std::allocator<T> {
        template <class U> struct rebind { using other = UnsetAllocator<U>; };
        UnsetAllocator() = default;
        template <class U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    std::size_t frames_ = 0;
    std::size_t bins_ = 0;
    std::vector<double, UnsetAllocator<double>> values_;
};
