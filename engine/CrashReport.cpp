#include "engine/CrashReport.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ObjectStore.h"
#include "engine/Paths.h"

namespace engine {

namespace {
std::mutex g_mutex;
std::map<std::string, std::string> g_meta;
std::vector<std::string> g_events;
std::atomic<bool> g_enabled{true};
std::atomic<int> g_serial{0};

std::string utcNow(const char* fmt) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, fmt, &tm);
    return buf;
}
} // namespace

void CrashReport::setMetadata(const std::string& key, const std::string& value) {
    std::lock_guard lock(g_mutex);
    g_meta[key] = value;
}

std::map<std::string, std::string> CrashReport::metadata() {
    std::lock_guard lock(g_mutex);
    return g_meta;
}

std::string CrashReport::metadataValue(const std::string& key) {
    std::lock_guard lock(g_mutex);
    auto it = g_meta.find(key);
    return it == g_meta.end() ? std::string() : it->second;
}

void CrashReport::clearMetadata() {
    std::lock_guard lock(g_mutex);
    g_meta.clear();
}

void CrashReport::setEnabled(bool on) {
    g_enabled = on;
}

std::filesystem::path CrashReport::folder() {
    return Paths::persistentDataPath() / "crash-reports";
}

std::filesystem::path CrashReport::write(const std::string& message, const std::string& detail) {
    // Reports belong to a running game: a tool or a test without an Engine writes none.
    if (!g_enabled || !Engine::instance()) return {};
    nlohmann::json report;
    report["message"] = message;
    report["detail"] = detail;
    report["time"] = utcNow("%Y-%m-%dT%H:%M:%SZ");
    report["metadata"] = metadata();
    auto name =
        "crash-" + utcNow("%Y%m%d-%H%M%S") + "-" + std::to_string(g_serial.fetch_add(1)) + ".json";
    auto path = folder() / name;
    try {
        writeFileAtomically(path, report.dump(2));
    } catch (const std::exception&) {
        return {}; // a report that cannot be written must not raise another one
    }
    return path;
}

void Analytics::event(const std::string& name) {
    std::lock_guard lock(g_mutex);
    g_events.push_back(name);
    std::ofstream out(file(), std::ios::app);
    if (out) out << utcNow("%Y-%m-%dT%H:%M:%SZ") << ' ' << name << '\n';
}

std::filesystem::path Analytics::file() {
    return Paths::persistentDataPath() / "usage-events.log";
}

std::vector<std::string> Analytics::events() {
    std::lock_guard lock(g_mutex);
    return g_events;
}

void Analytics::clearEvents() {
    std::lock_guard lock(g_mutex);
    g_events.clear();
}

} // namespace engine
