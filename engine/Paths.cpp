#include "engine/Paths.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
std::filesystem::path g_dataDir, g_appDir;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
} // namespace

std::filesystem::path Paths::defaultPersistentDataPath() {
    if (auto d = env("SOUNDALIKE_DATA_DIR"); !d.empty()) return d;
    if (auto x = env("XDG_DATA_HOME"); !x.empty() && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "soundalike";
    auto home = env("HOME");
    if (home.empty()) home = ".";
    return std::filesystem::path(home) / ".local" / "share" / "soundalike";
}

std::filesystem::path Paths::persistentDataPath() {
    std::filesystem::path p;
    {
        std::lock_guard lock(g_mutex);
        p = g_dataDir;
    }
    if (p.empty()) p = defaultPersistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

std::filesystem::path Paths::dataPath() {
    std::lock_guard lock(g_mutex);
    if (!g_appDir.empty()) return g_appDir;
    return SOUNDALIKE_SHARE_DIR;
}

void Paths::setDataDir(std::filesystem::path dir) {
    std::lock_guard lock(g_mutex);
    g_dataDir = std::move(dir);
}

void Paths::setAppDataDir(std::filesystem::path dir) {
    std::lock_guard lock(g_mutex);
    g_appDir = std::move(dir);
}

bool Paths::parseArgs(int& argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        int used = 0;
        std::string value;
        if (a == "--data-dir") {
            if (i + 1 >= argc) return false;
            value = argv[i + 1];
            used = 2;
        } else if (a.rfind("--data-dir=", 0) == 0) {
            value = a.substr(std::strlen("--data-dir="));
            used = 1;
        }
        if (!used) continue;
        if (value.empty()) return false;
        setDataDir(value);
        for (int j = i; j + used < argc; ++j)
            argv[j] = argv[j + used];
        argc -= used;
        argv[argc] = nullptr; // argv stays terminated
        --i;
    }
    return true;
}

} // namespace engine
