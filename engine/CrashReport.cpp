#include "engine/CrashReport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
std::map<std::string, int> g_repeats; // reports written per message and place, this run

// An error that repeats every frame must not fill the disk: the same message from the same
// place is reported a few times per run, and the folder keeps the newest reports only.
constexpr int kRepeatsReported = 5;
constexpr std::size_t kReportsKept = 100;

void prune(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> reports;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        auto n = e.path().filename().string();
        if (n.rfind("crash-", 0) == 0 && e.path().extension() == ".json")
            reports.push_back(e.path());
    }
    if (reports.size() <= kReportsKept) return;
    std::sort(reports.begin(), reports.end()); // names sort by time, then by number
    for (std::size_t i = 0; i + kReportsKept < reports.size(); ++i)
        std::filesystem::remove(reports[i], ec);
}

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
    g_repeats.clear();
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
    {
        std::lock_guard lock(g_mutex);
        if (++g_repeats[message + '\n' + detail] > kRepeatsReported) return {};
    }
    nlohmann::json report;
    report["message"] = message;
    report["detail"] = detail;
    report["time"] = utcNow("%Y-%m-%dT%H:%M:%SZ");
    report["metadata"] = metadata();
    char serial[16];
    std::snprintf(serial, sizeof serial, "%06d", g_serial.fetch_add(1) % 1000000);
    auto name = "crash-" + utcNow("%Y%m%d-%H%M%S") + "-" + serial + ".json";
    auto path = folder() / name;
    try {
        writeFileAtomically(path,
                            report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
        prune(folder());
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
