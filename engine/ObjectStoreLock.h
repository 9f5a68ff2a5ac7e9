#pragma once
#include <filesystem>
#include <string>

namespace engine {

// One copy of the game per data folder: two copies that both save would write over each
// other's catalog. Take it before anything in the folder is read or written, and keep it for
// the whole run:
//
//     engine::ObjectStoreLock lock(engine::Paths::persistentDataPath());
//     if (lock.takenByAnother()) { say(lock.message()); return 1; }
//
// An advisory lock (flock) on "soundalike.lock" in the folder, held by the open file: the
// system lets go of it when the process ends, however it ends, so a copy that crashed or was
// killed never locks the player out. A folder where the lock cannot be taken at all (read-only,
// a file system without locks) is logged once and the game runs without it.
class ObjectStoreLock {
  public:
    static constexpr const char* kFileName = "soundalike.lock";

    explicit ObjectStoreLock(const std::filesystem::path& folder);
    ~ObjectStoreLock();
    ObjectStoreLock(const ObjectStoreLock&) = delete;
    ObjectStoreLock& operator=(const ObjectStoreLock&) = delete;

    // Another running copy holds the folder: this one must not touch it.
    bool takenByAnother() const { return takenByAnother_; }
    bool held() const { return fd_ >= 0; }
    // What a second copy says to the player.
    const std::string& message() const { return message_; }

  private:
    int fd_ = -1;
    bool takenByAnother_ = false;
    std::string message_;
};

} // namespace engine
