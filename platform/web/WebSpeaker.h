#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// The browser's speakers through a path of our own (the page's speaker.js and
// speaker-worklet.js): an AudioWorklet plays, block by block, what the game mixed into a ring
// in the program's shared memory.
//
// Once a frame the game mixes a tenth of a second ahead of what the worklet plays, and after
// it half a second more as a look ahead: should the page's main thread stall (a slow frame, a
// save), the worklet plays on into the look ahead, and the next frame brings the voices up to
// where it got to, so that the music neither stops nor jumps. A sound started in a frame is
// heard at most a tenth of a second later, as it replaces the look ahead. The look ahead is
// mixed whole only when what the voices play changes; other frames add its new end.
class WebSpeaker {
  public:
    static constexpr int kChannels = 2;
    static constexpr std::uint32_t kCapacity = 1u << 16; // frames, a power of two

    // Shared with the page's script and the worklet, which see it as 32-bit words.
    struct Ring {
        std::atomic<std::uint32_t> written{0}; // frames the game put in, ever
        std::atomic<std::uint32_t> played{0};  // frames the worklet took out, ever
        std::atomic<std::uint32_t> dry{0};     // frames the worklet had nothing to play for
        std::atomic<std::int32_t> state{0};    // unused
        std::atomic<std::int32_t> rate{0};     // the speakers' sample rate, set by the page
        std::uint32_t capacity = kCapacity;
        std::uint32_t reserved[10] = {};
        float samples[kCapacity * kChannels] = {}; // interleaved
    };

    WebSpeaker();
    WebSpeaker(const WebSpeaker&) = delete;
    WebSpeaker& operator=(const WebSpeaker&) = delete;

    bool open(); // asks the page for its speakers; false when it has none
    // Mixes the game's sound into the ring, once a frame.
    void pump();

  private:
    void write(std::uint32_t at, const float* frames, std::uint32_t n);

    std::unique_ptr<Ring> ring_;
    int rate_ = 0;
    std::uint32_t committed_ = 0; // frames mixed for good; the look ahead follows them
    std::uint32_t written_ = 0;   // the end of the look ahead
    double mixedAt_ = 0;          // the game time the look ahead was last mixed at
    std::uint64_t key_ = 0;       // what the voices played when it was mixed whole
    std::vector<float> mix_;
};

} // namespace platform
