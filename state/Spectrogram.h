#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

// The magnitude frames of one analysed sound, all with the same number of bins, kept side by
// side in one buffer: frame i is values()[i * bins() .. (i + 1) * bins()), so the scorer can
// read a frame as a span and the whole sound in one pass. Once filled it is handed to other
// threads as std::shared_ptr<const Spectrogram> and no longer changed.
class Spectrogram {
  public:
    // Picks the constructor that leaves the values unset, for the extraction, which writes
    // every one of them: ten seconds of frames are then written once instead of twice.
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
    // Makes elements constructed without a value uninitialised instead of zero.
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
