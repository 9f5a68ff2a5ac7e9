#pragma once
#include <memory>
#include <string>
#include <vector>

struct SRC_STATE_tag;

namespace engine {

// Streams one channel from another rate to the game's 44.1 kHz, block by block, with
// libsamplerate: the decoder converts files with it, the web microphone what it captures.
class Resampler {
  public:
    explicit Resampler(int sourceRate);
    const std::string& error() const { return error_; }

    // Converts count values (none at the end, with last set) and appends the result.
    bool push(const float* in, long count, bool last, std::vector<float>& dest);

  private:
    struct Deleter {
        void operator()(SRC_STATE_tag* s) const;
    };
    double ratio_;
    std::unique_ptr<SRC_STATE_tag, Deleter> state_;
    std::vector<float> out_;
    std::string error_;
};

} // namespace engine
