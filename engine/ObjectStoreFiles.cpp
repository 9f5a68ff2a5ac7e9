/*
 * Replaces a file in two halves, so that a reader of the name finds the old bytes or the new ones
 * and no mixture. fill writes a temporary beside the target; finish flushes it, renames it over
 * the target and flushes the folder. A Filled carries the open descriptor and the temporary's name
 * between them, and discard cleans up from those two fields. A simulated disk can limit the space
 * or step in before fsync, and a separate pass deletes temporaries that earlier runs left.
 */
#include "engine/ObjectStoreFiles.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
std::string sysError(const std::string& what, const fs::path& p, int err) {
    return what + " " + p.string() + ": " + std::strerror(err);
}

// Bytes the simulated disk still takes; negative when the real disk is used.
std::atomic<long long> g_spaceLeft{-1};

// The simulated disk's flush; none when the real one is used. Never freed: the writer thread
// may still call it at the end of the process.
std::mutex g_flushHookMutex;
std::shared_ptr<const ObjectStoreWriter::FlushHook> g_flushHook;

// write may take fewer bytes than asked, so this loops until all are out. With 10 simulated bytes
// left and 25 to write, the first pass writes 10 and the second throws with ENOSPC, as a disk that
// fills up midway would.
void writeAll(int fd, const std::string& bytes, const fs::path& p) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t want = bytes.size() - done;
        const long long left = g_spaceLeft.load();
        if (left >= 0) {
            if (left == 0) throw StoreIoError(sysError("Cannot write", p, ENOSPC));
            want = std::min(want, static_cast<std::size_t>(left));
        }
        ssize_t n = ::write(fd, bytes.data() + done, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StoreIoError(sysError("Cannot write", p, errno));
        }
        if (left >= 0) g_spaceLeft.fetch_sub(n);
        done += std::size_t(n);
    }
}

// isOurTemporary repeats this mark and the length below as literals, so a change here must be made
// there too, or leftovers stay behind.
constexpr const char* kTempMark = ".tmp-";
constexpr int kTempLetters = 6;

// Creates "PATH.tmp-XXXXXX" that did not exist before, without following a link planted at
// that name.
int createTemporary(const fs::path& path, fs::path& tmp) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
    // Both bounds are inclusive: 62 letters plus the terminator make sizeof 63, and 63 - 2 = 61 is
    // the last letter's index.
    std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix = kTempMark;
        for (int i = 0; i < kTempLetters; ++i)
            suffix += letters[letter(pick)];
        tmp = path;
        tmp += suffix;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}
} // namespace

void simulateDiskSpace(std::optional<std::size_t> bytes) {
    g_spaceLeft.store(bytes ? static_cast<long long>(*bytes) : -1);
}

void ObjectStoreWriter::simulateFlush(FlushHook hook) {
    std::lock_guard lock(g_flushHookMutex);
    g_flushHook = hook ? std::make_shared<const FlushHook>(std::move(hook)) : nullptr;
}

namespace storefiles {

// The hook is copied under the mutex and called outside it, so a slow hook does not block
// simulateFlush, and the shared pointer keeps it alive if it is replaced meanwhile. A hook that
// returns 0 lets the real fsync run.
int flush(int fd, const fs::path& of) {
    std::shared_ptr<const ObjectStoreWriter::FlushHook> hook;
    {
        std::lock_guard lock(g_flushHookMutex);
        hook = g_flushHook;
    }
    if (hook)
        if (const int err = (*hook)(of)) return err;
    return ::fsync(fd) == 0 ? 0 : errno;
}

Filled fill(const fs::path& target, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(folderOf(target), ec);
    Filled f;
    f.target = target;
    f.fd = createTemporary(target, f.temporary);
    if (f.fd < 0) throw StoreIoError(sysError("Cannot create", f.temporary, errno));
    try {
        writeAll(f.fd, bytes, target);
    } catch (...) {
        discard(f);
        throw;
    }
    return f;
}

void finish(Filled& f) {
    try {
        // Flushed before the rename: in the other order a crash could leave the target's name on a
        // file whose bytes never reached the disk.
        if (const int err = flush(f.fd, f.target))
            throw StoreIoError(sysError("Cannot flush", f.target, err));
        const int fd = f.fd;
        // Given up before close, so that discard in the handler cannot close the same descriptor
        // number twice.
        f.fd = -1;
        if (::close(fd) != 0) throw StoreIoError(sysError("Cannot close", f.target, errno));
        if (::rename(f.temporary.c_str(), f.target.c_str()) != 0)
            throw StoreIoError(sysError("Cannot replace", f.target, errno));
    } catch (...) {
        discard(f);
        throw;
    }
    f.temporary.clear();
    // Make the rename itself durable.
    const fs::path dir = folderOf(f.target);
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        flush(dfd, dir);
        ::close(dfd);
    }
}

// Both fields are reset, so a second call does nothing, and neither does a call on a Filled that
// never got a temporary.
void discard(Filled& f) noexcept {
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    if (!f.temporary.empty()) ::unlink(f.temporary.c_str());
    f.temporary.clear();
}

} // namespace storefiles

void writeFileAtomically(const fs::path& path, const std::string& bytes) {
    storefiles::Filled f = storefiles::fill(path, bytes);
    storefiles::finish(f);
}

namespace {
// Our own temporary names only: "NAME.tmp-XXXXXX", and "NAME.tmp-PID-N" of earlier versions.
bool isOurTemporary(const std::string& name) {
    const auto at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    const std::string tail = name.substr(at + 5);
    const auto isAlnum = [](unsigned char c) { return std::isalnum(c) != 0; };
    const auto isDigit = [](unsigned char c) { return std::isdigit(c) != 0; };
    // From "save.tmp-aB3x9Z" the tail is "aB3x9Z", which passes here; "812-3" passes below with
    // digits on both sides of the dash, while "812-" does not.
    if (tail.size() == 6 && std::all_of(tail.begin(), tail.end(), isAlnum)) return true;
    const auto dash = tail.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size()) return false;
    return std::all_of(tail.begin(), tail.begin() + long(dash), isDigit) &&
           std::all_of(tail.begin() + long(dash) + 1, tail.end(), isDigit);
}
} // namespace

int removeLeftoverTemporaries(const fs::path& dir) {
    // The temporaries of this run's own writes are not left over.
    ObjectStoreWriter::flush();
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isOurTemporary(name)) continue;
        std::error_code typeError;
        // symlink_status looks at the link itself, so a dangling link is still removed; a folder
        // with a matching name is skipped.
        const auto type = it->symlink_status(typeError).type();
        if (typeError || (type != fs::file_type::regular && type != fs::file_type::symlink))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            ++removed;
        else
            Log::error(sysError("ObjectStore: cannot remove the leftover", it->path(), errno));
    }
    if (removed > 0)
        Log::info("ObjectStore: removed " + std::to_string(removed) +
                  " leftover temporary files in " + dir.string());
    return removed;
}

} // namespace engine
