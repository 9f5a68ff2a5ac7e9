#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/CrashReport.h"

namespace engine {

const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Exception:
        return "exception";
    }
    return "?";
}

namespace {

struct Entry {
    LogLevel level;
    std::string message, detail;
};

struct Sub {
    int id;
    Log::Threads from;
    Log::Subscriber fn;
};

struct LogState {
    std::mutex mutex; // guards everything below but the dispatch itself
    std::vector<std::shared_ptr<Sub>> subs;
    int nextId = 1;
    LogLevel consoleLevel = LogLevel::Info;
    bool console = true;
    std::ofstream file;
    std::thread::id mainThread = std::this_thread::get_id();
    std::deque<Entry> fromWorkers;  // for Threads::All subscribers
    std::deque<Entry> nestedOnMain; // logged by a subscriber while dispatching
    bool dispatching = false;       // main thread only
};

LogState& state() {
    static LogState s;
    return s;
}

void deliver(const Entry& e, bool fromMain) {
    std::vector<std::shared_ptr<Sub>> subs;
    {
        std::lock_guard lock(state().mutex);
        subs = state().subs;
    }
    for (auto& s : subs) {
        if (!fromMain && s->from != Log::Threads::All) continue;
        try {
            s->fn(e.level, e.message, e.detail);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "[error] log subscriber failed: %s\n", ex.what());
        } catch (...) {
            std::fprintf(stderr, "[error] log subscriber failed\n");
        }
    }
}

void dispatchOnMain(Entry e) {
    auto& st = state();
    if (st.dispatching) {
        st.nestedOnMain.push_back(std::move(e));
        return;
    }
    st.dispatching = true;
    std::deque<Entry> todo;
    todo.push_back(std::move(e));
    while (!todo.empty()) {
        Entry cur = std::move(todo.front());
        todo.pop_front();
        deliver(cur, true);
        if (cur.level == LogLevel::Exception) CrashReport::write(cur.message, cur.detail);
        while (!st.nestedOnMain.empty()) {
            todo.push_back(std::move(st.nestedOnMain.front()));
            st.nestedOnMain.pop_front();
        }
    }
    st.dispatching = false;
}

} // namespace

void Log::write(LogLevel level, std::string message, std::string detail) {
    auto& st = state();
    bool main = onMainThread();
    {
        std::lock_guard lock(st.mutex);
        if (st.console && level >= st.consoleLevel) {
            std::fprintf(stderr, "[%s] %s%s%s\n", levelName(level), message.c_str(),
                         detail.empty() ? "" : "\n    ", detail.c_str());
        }
        if (st.file.is_open()) {
            st.file << '[' << levelName(level) << "] " << message;
            if (!detail.empty()) st.file << "\n    " << detail;
            st.file << '\n';
            st.file.flush();
        }
        if (!main && std::any_of(st.subs.begin(), st.subs.end(),
                                 [](auto& s) { return s->from == Log::Threads::All; }))
            st.fromWorkers.push_back({level, message, detail});
    }
    if (main) {
        dispatchOnMain({level, std::move(message), std::move(detail)});
    } else if (level == LogLevel::Exception) {
        CrashReport::write(message, detail);
    }
}

int Log::subscribe(Subscriber s, Threads from) {
    std::lock_guard lock(state().mutex);
    int id = state().nextId++;
    state().subs.push_back(std::make_shared<Sub>(Sub{id, from, std::move(s)}));
    return id;
}

void Log::unsubscribe(int id) {
    std::lock_guard lock(state().mutex);
    auto& v = state().subs;
    std::erase_if(v, [&](auto& s) { return s->id == id; });
}

void Log::setConsoleLevel(LogLevel lowest) {
    std::lock_guard lock(state().mutex);
    state().consoleLevel = lowest;
}

void Log::setConsoleEnabled(bool on) {
    std::lock_guard lock(state().mutex);
    state().console = on;
}

bool Log::openFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // One earlier log is kept beside the current one, so the file never grows without bound.
    constexpr std::uintmax_t kMaxBytes = 4u << 20;
    auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxBytes) {
        auto old = path;
        old += ".1";
        std::filesystem::rename(path, old, ec);
    }
    std::lock_guard lock(state().mutex);
    if (state().file.is_open()) state().file.close();
    state().file.clear();
    state().file.open(path, std::ios::app);
    return state().file.is_open();
}

void Log::closeFile() {
    std::lock_guard lock(state().mutex);
    if (state().file.is_open()) state().file.close();
}

void Log::setMainThread() {
    std::lock_guard lock(state().mutex);
    state().mainThread = std::this_thread::get_id();
}

bool Log::onMainThread() {
    std::lock_guard lock(state().mutex);
    return std::this_thread::get_id() == state().mainThread;
}

void Log::dispatchPending() {
    if (!onMainThread()) return;
    std::deque<Entry> todo;
    {
        std::lock_guard lock(state().mutex);
        todo.swap(state().fromWorkers);
    }
    for (auto& e : todo)
        deliver(e, false);
}

} // namespace engine
