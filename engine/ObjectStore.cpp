#include "engine/ObjectStore.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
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

void writeAll(int fd, const std::string& bytes, const fs::path& p) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw StoreIoError(sysError("Cannot write", p, errno));
        }
        done += std::size_t(n);
    }
}
} // namespace

void writeFileAtomically(const fs::path& path, const std::string& bytes) {
    fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path tmp = path;
    static std::atomic<unsigned> serial{0};
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw StoreIoError(sysError("Cannot create", tmp, errno));
    try {
        writeAll(fd, bytes, tmp);
        if (::fsync(fd) != 0) throw StoreIoError(sysError("Cannot flush", tmp, errno));
        if (::close(fd) != 0) {
            fd = -1;
            throw StoreIoError(sysError("Cannot close", tmp, errno));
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

fs::path ObjectStore::pathOf(const std::string& key) {
    checkKey(key);
    return Paths::persistentDataPath() / key;
}

bool ObjectStore::exists(const std::string& key) {
    std::error_code ec;
    return fs::is_regular_file(pathOf(key), ec);
}

void ObjectStore::save(const std::string& key, const nlohmann::json& value) {
    // Text from the user that is not valid UTF-8 is stored with replacement characters
    // rather than making the whole save fail.
    std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    writeFileAtomically(pathOf(key), text);
}

bool ObjectStore::readText(const std::string& key, std::string& out) {
    fs::path p = pathOf(key);
    std::error_code ec;
    if (!fs::exists(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    if (!in) throw StoreIoError(sysError("Cannot read", p, errno));
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw StoreIoError(sysError("Cannot read", p, errno));
    out = ss.str();
    return true;
}

fs::path ObjectStore::moveAside(const std::string& key, const std::string& why) {
    fs::path p = pathOf(key);
    fs::path base = p;
    base += ".unreadable-" + stamp();
    fs::path target = base;
    std::error_code ec;
    for (int i = 1; fs::exists(target, ec); ++i) {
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

nlohmann::json ObjectStore::load(const std::string& key, const nlohmann::json& def) {
    std::string text;
    if (!readText(key, text)) return def;
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        moveAside(key, e.what());
        return def;
    }
}

} // namespace engine
