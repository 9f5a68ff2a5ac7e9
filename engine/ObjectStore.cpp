#include "engine/ObjectStore.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
void checkKey(const std::string& key) {
    bool ok = !key.empty() && key[0] != '.';
    for (char c : key)
        ok =
            ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
    if (!ok) throw std::invalid_argument("ObjectStore: not a plain key: " + key);
}

std::string sysError(const std::string& what, const fs::path& p, int err) {
    return what + " " + p.string() + ": " + std::strerror(err);
}

std::string stamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Documents held in this run, by path, with the reason.
std::mutex g_heldMutex;
std::map<std::string, std::string> g_held;

void hold(const fs::path& p, const std::string& why) {
    std::lock_guard lock(g_heldMutex);
    g_held[p.string()] = why;
}

void release(const fs::path& p) {
    std::lock_guard lock(g_heldMutex);
    g_held.erase(p.string());
}

[[noreturn]] void failRead(const fs::path& p, const std::string& why) {
    hold(p, why);
    throw StoreIoError(why);
}

// Bytes the simulated disk still takes; negative when the real disk is used.
std::atomic<long long> g_spaceLeft{-1};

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

constexpr const char* kTempMark = ".tmp-";
constexpr int kTempLetters = 6;

// Creates "PATH.tmp-XXXXXX" that did not exist before, without following a link planted at
// that name.
int createTemporary(const fs::path& path, fs::path& tmp) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 pick(seed());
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
} // namespace

void simulateDiskSpace(std::optional<std::size_t> bytes) {
    g_spaceLeft.store(bytes ? static_cast<long long>(*bytes) : -1);
}

void writeFileAtomically(const fs::path& path, const std::string& bytes) {
    fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path tmp;
    int fd = createTemporary(path, tmp);
    if (fd < 0) throw StoreIoError(sysError("Cannot create", tmp, errno));
    try {
        writeAll(fd, bytes, path);
        if (::fsync(fd) != 0) throw StoreIoError(sysError("Cannot flush", path, errno));
        if (::close(fd) != 0) {
            fd = -1;
            throw StoreIoError(sysError("Cannot close", path, errno));
        }
        fd = -1;
        if (::rename(tmp.c_str(), path.c_str()) != 0)
            throw StoreIoError(sysError("Cannot replace", path, errno));
    } catch (...) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

namespace {
// Our own temporary names only: "NAME.tmp-XXXXXX", and "NAME.tmp-PID-N" of earlier versions.
bool isOurTemporary(const std::string& name) {
    const auto at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return false;
    const std::string tail = name.substr(at + 5);
    const auto isAlnum = [](unsigned char c) { return std::isalnum(c) != 0; };
    const auto isDigit = [](unsigned char c) { return std::isdigit(c) != 0; };
    if (tail.size() == 6 && std::all_of(tail.begin(), tail.end(), isAlnum)) return true;
    const auto dash = tail.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == tail.size()) return false;
    return std::all_of(tail.begin(), tail.begin() + long(dash), isDigit) &&
           std::all_of(tail.begin() + long(dash) + 1, tail.end(), isDigit);
}
} // namespace

int removeLeftoverTemporaries(const fs::path& dir) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isOurTemporary(name)) continue;
        std::error_code typeError;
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

fs::path ObjectStore::pathOf(const std::string& key) {
    checkKey(key);
    return Paths::persistentDataPath() / key;
}

bool ObjectStore::exists(const std::string& key) {
    std::error_code ec;
    return fs::symlink_status(pathOf(key), ec).type() != fs::file_type::not_found && !ec;
}

std::optional<std::string> ObjectStore::heldBecause(const std::string& key) {
    const fs::path p = pathOf(key);
    std::lock_guard lock(g_heldMutex);
    if (auto it = g_held.find(p.string()); it != g_held.end()) return it->second;
    return std::nullopt;
}

void ObjectStore::releaseAll() {
    std::lock_guard lock(g_heldMutex);
    g_held.clear();
}

void ObjectStore::save(const std::string& key, const nlohmann::json& value) {
    if (auto why = heldBecause(key))
        throw StoreIoError("Not saved over " + pathOf(key).string() +
                           ", which could not be read: " + *why);
    // Text from the user that is not valid UTF-8 is stored with replacement characters
    // rather than making the whole save fail.
    std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    writeFileAtomically(pathOf(key), text);
}

namespace {
std::string megabytes(unsigned long long bytes) {
    char mb[32];
    std::snprintf(mb, sizeof mb, "%.1f MB", double(bytes) / double(1 << 20));
    return mb;
}

// Walks a document's syntax without building it, and stops at the first level past the
// limit (or the first syntax error).
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
  public:
    std::string problem;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return deeper(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth_, true; }
    bool start_array(std::size_t) override { return deeper(); }
    bool end_array() override { return --depth_, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) override {
        problem = e.what();
        return false;
    }

  private:
    bool deeper() {
        if (++depth_ <= ObjectStore::kMaxDocumentDepth) return true;
        problem =
            "nested more than " + std::to_string(ObjectStore::kMaxDocumentDepth) + " levels deep";
        return false;
    }
    int depth_ = 0;
};
} // namespace

bool ObjectStore::readText(const std::string& key, std::string& out) {
    const fs::path p = pathOf(key);
    struct stat info {};
    if (::lstat(p.c_str(), &info) != 0) {
        if (errno != ENOENT) failRead(p, sysError("Cannot read", p, errno));
        release(p);
        return false;
    }
    // Not blocking: a FIFO planted at the name must not stop the game.
    int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && S_ISLNK(info.st_mode))
            failRead(p, "Cannot read " + p.string() + ": it is a link to a missing file");
        failRead(p, sysError("Cannot read", p, errno));
    }
    std::string text;
    int err = 0;
    bool tooLarge = false;
    if (::fstat(fd, &info) != 0) {
        err = errno;
    } else if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        failRead(p, "Cannot read " + p.string() + ": " +
                        (S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file"));
    } else if (static_cast<unsigned long long>(info.st_size) > kMaxDocumentBytes) {
        tooLarge = true;
    } else {
        // Never more than the limit, even from a file that grows while it is read.
        char buf[65536];
        while (!tooLarge) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            if (n <= 0) break;
            text.append(buf, std::size_t(n));
            tooLarge = text.size() > kMaxDocumentBytes;
        }
    }
    ::close(fd);
    if (err != 0) failRead(p, sysError("Cannot read", p, err));
    release(p);
    if (tooLarge) {
        const auto size = std::max<unsigned long long>(
            static_cast<unsigned long long>(info.st_size), text.size());
        setAside(key, "it is " + megabytes(size) + ", over the " + megabytes(kMaxDocumentBytes) +
                          " a document may hold");
        return false;
    }
    out = std::move(text);
    return true;
}

std::optional<nlohmann::json> ObjectStore::readJson(const std::string& key) {
    std::string text;
    if (!readText(key, text)) return std::nullopt;
    // Checked before anything is built: a value nested without limit would be built fine,
    // but every later walk over it (a message that prints it, a copy) would overflow the stack.
    DepthCheck check;
    if (!nlohmann::json::sax_parse(text, &check)) {
        setAside(key, check.problem.empty() ? "not JSON" : check.problem);
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        setAside(key, e.what());
        return std::nullopt;
    }
}

fs::path ObjectStore::moveAside(const std::string& key, const std::string& why) {
    fs::path p = pathOf(key);
    fs::path base = p;
    base += ".unreadable-" + stamp();
    fs::path target = base;
    std::error_code ec;
    for (int i = 1; fs::exists(fs::symlink_status(target, ec)); ++i) {
        target = base;
        target += "-" + std::to_string(i);
    }
    fs::rename(p, target, ec);
    if (ec) {
        Log::error("ObjectStore: the document " + key + " cannot be decoded (" + why +
                   ") and could not be moved aside: " + ec.message());
        return {};
    }
    Log::error("ObjectStore: the document " + key + " cannot be decoded (" + why + "); kept as " +
               target.filename().string());
    return target;
}

void ObjectStore::setAside(const std::string& key, const std::string& why) {
    if (!moveAside(key, why).empty()) return;
    const fs::path p = pathOf(key);
    failRead(p, "Cannot decode " + p.string() + ", and it cannot be moved aside");
}

nlohmann::json ObjectStore::load(const std::string& key, const nlohmann::json& def) {
    std::optional<nlohmann::json> doc = readJson(key);
    return doc ? std::move(*doc) : def;
}

} // namespace engine
