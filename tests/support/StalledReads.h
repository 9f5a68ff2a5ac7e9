#pragma once
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

// Reads of the given sound files hang, as on a network folder that stalls, until release()
// or the end of the object; the files are then read as they are. One at a time per test.
//
//     StalledReads stalled({soundFile(100002)});
//     ... the loader waits for that file ...
//     stalled.release();
class StalledReads {
  public:
    explicit StalledReads(std::set<std::filesystem::path> paths);
    ~StalledReads();
    StalledReads(const StalledReads&) = delete;
    // Lets every read that waits go on; later reads do not wait.
    void release();
    // Reads now waiting.
    int waiting() const;

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable released;
        std::set<std::filesystem::path> paths;
        bool open = false;
        int waiting = 0;
    };
    std::shared_ptr<State> state_;
};
