/*
 * Keeps one descriptor for a log, with -1 meaning closed. open() moves an oversized file aside,
 * opens the path and stores the descriptor only after every check, so after a failed open write()
 * does nothing.
 */
#include "engine/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

bool AppendFile::open(const std::filesystem::path& path, std::uintmax_t maxBytes,
                      std::string& error) {
    close();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    struct stat st {};
    // lstat examines the name itself, so a symbolic link is not moved aside. A file of exactly
    // maxBytes stays.
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        auto old = path;
        old += ".1";
        ::rename(path.c_str(), old.c_str());
    }
    // O_NONBLOCK: a FIFO planted at the name must not hold the game at its start.
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Checked on the descriptor, not the path, because the name could have been replaced since
    // lstat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "not a regular file";
        return false;
    }
    fd_ = fd;
    return true;
}

void AppendFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void AppendFile::write(std::string_view text) {
    while (fd_ >= 0 && !text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        // An interrupted call wrote nothing and is repeated; a short write loops on with the
        // remainder.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace engine
