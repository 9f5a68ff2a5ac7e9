/*
 * Works out where documents, state and installed files live. The setters store an override under
 * one mutex and the lookups read it under the same mutex; an empty path means no override, and the
 * default is then worked out afresh on each call. The lock is released before any folder is
 * created or searched for.
 */
#include "engine/Paths.h"

#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
std::mutex g_mutex;
std::filesystem::path g_dataDir, g_appDir, g_stateDir;

// An unset variable and an empty one both give an empty string, so callers need only test empty().
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
} // namespace

std::filesystem::path Paths::defaultPersistentDataPath() {
    if (auto d = env("SOUNDALIKE_DATA_DIR"); !d.empty()) return d;
    // A relative XDG_DATA_HOME is passed over, as the XDG rules ask; SOUNDALIKE_DATA_DIR is taken
    // even when relative.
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
    // With an error code a failed creation does not throw; the path is returned all the same.
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

std::filesystem::path Paths::dataPath() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_appDir.empty()) return g_appDir;
    }
    return installedPath("soundalike");
}

std::filesystem::path Paths::installedPath(const std::filesystem::path& relative) {
    // The install keeps the share folder where it is from the executable's folder, whatever
    // the prefix (a package for /usr made in a tree configured for /usr/local); the build
    // tree has the same layout (build/share beside build/app).
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // With "../share" as the step from the executable's folder, /usr/games/x and "soundalike"
        // give /usr/share/soundalike.
        const auto beside =
            (exe.parent_path() / SOUNDALIKE_DATAROOT_FROM_BIN / relative).lexically_normal();
        if (std::filesystem::exists(beside, ec)) return beside;
    }
    // Returned without a check that it exists.
    return std::filesystem::path(SOUNDALIKE_DATAROOT_DIR) / relative;
}

std::filesystem::path Paths::defaultStatePath() {
    if (auto x = env("XDG_STATE_HOME"); !x.empty() && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "soundalike";
    auto home = env("HOME");
    if (home.empty()) home = ".";
    return std::filesystem::path(home) / ".local" / "state" / "soundalike";
}

std::filesystem::path Paths::statePath() {
    std::filesystem::path p;
    {
        std::lock_guard lock(g_mutex);
        p = g_stateDir;
    }
    if (p.empty()) p = defaultStatePath();
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

void Paths::setStateDir(std::filesystem::path dir) {
    std::lock_guard lock(g_mutex);
    g_stateDir = std::move(dir);
}

void Paths::setDataDir(std::filesystem::path dir) {
    std::lock_guard lock(g_mutex);
    g_dataDir = std::move(dir);
}

void Paths::setAppDataDir(std::filesystem::path dir) {
    std::lock_guard lock(g_mutex);
    g_appDir = std::move(dir);
}

} // namespace engine
