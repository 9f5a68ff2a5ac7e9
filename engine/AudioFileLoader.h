#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Audio.h"

namespace engine {

// Reads audio files (WAV: 8/16/24/32-bit PCM, float, mono or multi-channel; whatever
// libsndfile decodes) into one-channel 44.1 kHz clips named after the file's stem (see
// AudioFileDecoder.h for the limits). Never throws on a bad file.
class AudioFileLoader {
  public:
    // A request running on the task pool's threads for blocking work. Poll done() once per frame;
    // clip() is nullptr on failure (error() says why).
    class Request {
      public:
        bool done() const { return done_.load(std::memory_order_acquire); }
        // True once a thread has begun reading the file (requests wait their turn).
        bool started() const { return started_.load(std::memory_order_acquire); }
        std::shared_ptr<AudioClip> clip() const { return done() ? clip_ : nullptr; }
        std::string error() const { return done() ? error_ : std::string(); }
        const std::filesystem::path& path() const { return path_; }

      private:
        friend class AudioFileLoader;
        std::filesystem::path path_;
        std::shared_ptr<AudioClip> clip_;
        std::string error_;
        std::atomic<bool> started_{false};
        std::atomic<bool> done_{false};
    };

    static std::shared_ptr<Request> loadWavAsync(const std::filesystem::path& path);
    // On the calling thread; nullptr on failure with the reason in *error.
    static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& path,
                                              std::string* error = nullptr);

    // Tests stand in for a disk that stalls: while a gate is set, every read calls it with the
    // file's path, on the reading thread, before it opens the file.
    using ReadGate = std::function<void(const std::filesystem::path&)>;
    static void setReadGateForTest(ReadGate gate);
};

// Free-function spelling.
inline std::shared_ptr<AudioFileLoader::Request> loadWavAsync(const std::filesystem::path& p) {
    return AudioFileLoader::loadWavAsync(p);
}

} // namespace engine
