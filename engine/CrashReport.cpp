#include "engine/CrashReport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/AppendFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/Paths.h"

namespace engine {

namespace {
struct Reports {
    std::mutex mutex;
    std::map<std::string, std::string> meta;
    std::vector<std::string> events;
    std::map<std::string, int> repeats; // reports written per message and place, this run
};
// Never destroyed: a detached read thread may still log an exception while the process exits.
Reports& reports() {
    static Reports* r = new Reports;
    return *r;
}
std::atomic<bool> g_enabled{true};
std::atomic<int> g_serial{0};

// An error that repeats every frame must not fill the disk: the same message from the same
// place is reported a few times per run, and the folder keeps the newest reports only.
constexpr int kRepeatsReported = 5;
constexpr std::size_t kReportsKept = 100;

// The reports' folder, made when missing; false when something else is at its name (a link
// planted there is not followed out of the state folder).
bool reportFolderReady(const std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), ec);
    ::mkdir(dir.c_str(), 0755);
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void prune(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) {
        auto n = e.path().filename().string();
        if (n.rfind("crash-", 0) == 0 && e.path().extension() == ".json") found.push_back(e.path());
    }
    if (found.size() <= kReportsKept) return;
    std::sort(found.begin(), found.end()); // names sort by time, then by number
    for (std::size_t i = 0; i + kReportsKept < found.size(); ++i)
        std::filesystem::remove(found[i], ec);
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
    std::lock_guard lock(reports().mutex);
    reports().meta[key] = value;
}

std::map<std::string, std::string> CrashReport::metadata() {
    std::lock_guard lock(reports().mutex);
    return reports().meta;
}

std::string CrashReport::metadataValue(const std::string& key) {
    std::lock_guard lock(reports().mutex);
    auto it = reports().meta.find(key);
    return it == reports().meta.end() ? std::string() : it->second;
}

void CrashReport::clearMetadata() {
    std::lock_guard lock(reports().mutex);
    reports().meta.clear();
    reports().repeats.clear();
}

void CrashReport::setEnabled(bool on) {
    g_enabled = on;
}

std::filesystem::path CrashReport::folder() {
    return Paths::statePath() / "crash-reports";
}

std::filesystem::path CrashReport::write(const std::string& message, const std::string& detail) {
    // Reports belong to a running game: a tool or a test without an Engine writes none.
    if (!g_enabled || !Engine::instance()) return {};
    {
        std::lock_guard lock(reports().mutex);
        if (++reports().repeats[message + '\n' + detail] > kRepeatsReported) return {};
    }
    nlohmann::json report;
    report["message"] = message;
    report["detail"] = detail;
    report["time"] = utcNow("%Y-%m-%dT%H:%M:%SZ");
    report["metadata"] = metadata();
    char serial[16];
    std::snprintf(serial, sizeof serial, "%06d", g_serial.fetch_add(1) % 1000000);
    auto name = "crash-" + utcNow("%Y%m%d-%H%M%S") + "-" + serial + ".json";
    const auto dir = folder();
    if (!reportFolderReady(dir)) return {};
    auto path = dir / name;
    try {
        writeFileAtomically(path,
                            report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
        prune(dir);
    } catch (const std::exception&) {
        return {}; // a report that cannot be written must not raise another one
    }
    return path;
}

void Analytics::event(const std::string& name) {
    std::lock_guard lock(reports().mutex);
    reports().events.push_back(name);
    AppendFile out;
    std::string error;
    if (out.open(file(), kMaxLogBytes, error))
        out.write(utcNow("%Y-%m-%dT%H:%M:%SZ") + ' ' + name + '\n');
}

std::filesystem::path Analytics::file() {
    return Paths::statePath() / "usage-events.log";
}

std::vector<std::string> Analytics::events() {
    std::lock_guard lock(reports().mutex);
    return reports().events;
}

void Analytics::clearEvents() {
    std::lock_guard lock(reports().mutex);
    reports().events.clear();
}

} // namespace engine
