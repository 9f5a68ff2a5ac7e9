/*
 * Claims a data folder for one process by opening a lock file there and taking an exclusive flock
 * without waiting. The open descriptor is the claim: the constructor keeps it on success and
 * closes it when the lock is refused, and the object's state then tells the caller whether another
 * holder was the reason.
 */
#include "engine/ObjectStoreLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/Log.h"

namespace engine {

ObjectStoreLock::ObjectStoreLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path file = folder / kFileName;
    // Never through a link planted at the name; never handed on to a program we start.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        Log::warning("ObjectStoreLock: cannot open " + file.string() + " (" + std::strerror(errno) +
                     "); nothing keeps a second copy of the game off this folder");
        return;
    }
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return;
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    // Only this error means another holder; others merely warn and leave takenByAnother false.
    if (err == EWOULDBLOCK) {
        takenByAnother_ = true;
        message_ = "Soundalike is already running with the data folder " + folder.string() +
                   ". Close it first, or start with --data-dir and another folder.";
        return;
    }
    Log::warning("ObjectStoreLock: cannot lock " + file.string() + " (" + std::strerror(err) +
                 "); nothing keeps a second copy of the game off this folder");
}

// Closing the descriptor lets go of the lock; the file itself stays.
ObjectStoreLock::~ObjectStoreLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace engine
