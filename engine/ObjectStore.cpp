/*
 * Keeps JSON documents as one file per key and decides what happens to a file that cannot be used.
 * A load goes through readText, which asks the writer's queue before the disk, then a syntax and
 * depth check, then the real parse; unusable content is renamed out of the way and the caller gets
 * its default. When a file can be neither read nor moved, its path goes into a table guarded by a
 * mutex, and save refuses that path until a read succeeds, finds nothing there, or releaseAll
 * runs.
 */
#include "engine/ObjectStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/Paths.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// The allowed characters do not include '/', and a leading '.' is refused, so neither "../x" nor
// ".." can lead out of the data folder. An empty key fails before key[0] is looked at.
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

// Formats the current time in UTC; 8 digits, a dash and 6 digits need 16 bytes with the
// terminator, so 32 are enough.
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

// The path is recorded before the throw, so a caller that catches the error and saves anyway is
// still refused by save.
[[noreturn]] void failRead(const fs::path& p, const std::string& why) {
    hold(p, why);
    throw StoreIoError(why);
}

} // namespace

fs::path ObjectStore::pathOf(const std::string& key) {
    checkKey(key);
    return Paths::persistentDataPath() / key;
}

// The queue is asked first because the disk lags behind it: a document saved a moment ago may have
// no file yet, and a removed one may still have its file.
bool ObjectStore::exists(const std::string& key) {
    const fs::path p = pathOf(key);
    switch (ObjectStoreWriter::pending(p)) {
    case ObjectStoreWriter::Pending::written:
        return true;
    case ObjectStoreWriter::Pending::removed:
        return false;
    case ObjectStoreWriter::Pending::none:
        break;
    }
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

std::optional<std::string> ObjectStore::heldBecause(const std::string& key) {
    const fs::path p = pathOf(key);
    std::lock_guard lock(g_heldMutex);
    if (auto it = g_held.find(p.string()); it != g_held.end()) return it->second;
    return std::nullopt;
}

// Also lifts the writer's refusal of further saves after a failed step, which startRun clears
// under the writer's own mutex.
void ObjectStore::releaseAll() {
    ObjectStoreWriter::startRun();
    std::lock_guard lock(g_heldMutex);
    g_held.clear();
}

void ObjectStore::save(const std::string& key, const nlohmann::json& value) {
    // Checked before anything is written: replacing a file that could not be read would destroy
    // content that may still be recoverable.
    if (auto why = heldBecause(key))
        throw StoreIoError("Not saved over " + pathOf(key).string() +
                           ", which could not be read: " + *why);
    // Text from the user that is not valid UTF-8 is stored with replacement characters
    // rather than making the whole save fail.
    std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    ObjectStoreWriter::write(pathOf(key), std::move(text));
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
        // Siblings do not add up, since each closing bracket lowers the count: [[1],[2]] reaches
        // 2. Level 100 passes; the 101st open level returns false, which makes sax_parse stop.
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
    // A save still on its way to the disk is what the document holds.
    switch (ObjectStoreWriter::pending(p, &out)) {
    case ObjectStoreWriter::Pending::written:
        release(p);
        return true;
    case ObjectStoreWriter::Pending::removed:
        release(p);
        return false;
    case ObjectStoreWriter::Pending::none:
        break;
    }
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
    // info is filled again from the open descriptor, so type and size describe the file that will
    // be read, whatever the name pointed to when lstat looked; for a link that is the link's
    // target.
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
            // A text of exactly 16777216 bytes passes. Reading stops at the first chunk past that,
            // so at most 65536 extra bytes are held.
            tooLarge = text.size() > kMaxDocumentBytes;
        }
    }
    ::close(fd);
    if (err != 0) failRead(p, sysError("Cannot read", p, err));
    // Released before setAside, which may hold the path again; the other way round, that new hold
    // would be erased.
    release(p);
    if (tooLarge) {
        // A file too large from the start was not read, so text is empty and st_size counts; one
        // that grew during the read has the larger figure in text.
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
    // rename would silently replace an existing file, so a taken name gets "-1", then "-2" and so
    // on, as when one key is set aside twice within a second. symlink_status makes a dangling link
    // count as taken.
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

// Returns only if the file was moved, so callers can go on as if there were no document.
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
