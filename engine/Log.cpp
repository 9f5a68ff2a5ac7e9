/*
 * Writes each entry to the console and the file on the calling thread, under one mutex, and hands
 * it to subscribers on the main thread. An entry from the main thread is delivered before write()
 * returns, unless it was logged during another delivery; one from another thread is queued until
 * dispatchPending() and reaches only Threads::All subscribers. An entry of level Exception also
 * becomes a crash report, after delivery on the main thread and without waiting for it on others.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/AppendFile.h"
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

// Held by shared_ptr, so that a subscriber removed during a delivery lives until the copied list
// in deliver() lets it go.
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
    AppendFile file;
    std::thread::id mainThread = std::this_thread::get_id();
    std::deque<Entry> fromWorkers;  // for Threads::All subscribers
    std::deque<Entry> nestedOnMain; // logged by a subscriber while dispatching
    bool dispatching = false;       // main thread only
};

// Never destroyed: a detached read thread may still log while the process exits, after
// main has returned and the function-local statics are gone.
LogState& state() {
    static LogState* s = new LogState;
    return *s;
}

// Subscribers are called without the lock, because they may log or unsubscribe and the mutex is
// not recursive. A failure goes straight to stderr, since logging it would call the failing
// subscriber again.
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

// Entries logged by subscribers are queued, not delivered inside the call, so that all see the
// same order: if A logs entry 2 while handling entry 1, B still gets 1 before 2.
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
        // Written after delivery, so metadata that subscribers set on this entry are in the
        // report.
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
    // Asked before locking, as onMainThread() takes the same mutex.
    bool main = onMainThread();
    {
        std::lock_guard lock(st.mutex);
        if (st.console && level >= st.consoleLevel) {
            std::fprintf(stderr, "[%s] %s%s%s\n", levelName(level), message.c_str(),
                         detail.empty() ? "" : "\n    ", detail.c_str());
        }
        if (st.file.isOpen()) {
            std::string line = std::string("[") + levelName(level) + "] " + message;
            if (!detail.empty()) line += "\n    " + detail;
            line += '\n';
            st.file.write(line);
        }
        // With no Threads::All subscriber nothing is queued, as nobody would receive it.
        if (!main && std::any_of(st.subs.begin(), st.subs.end(),
                                 [](auto& s) { return s->from == Log::Threads::All; }))
            st.fromWorkers.push_back({level, message, detail});
    }
    if (main) {
        dispatchOnMain({level, std::move(message), std::move(detail)});
    } else if (level == LogLevel::Exception) {
        // dispatchPending() writes no reports, so the logging thread does it here.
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
    std::string error;
    bool opened = false;
    {
        std::lock_guard lock(state().mutex);
        opened = state().file.open(path, kMaxLogBytes, error);
    }
    // Logged after the lock is released, as write() takes it again.
    if (!opened) Log::warning("Log: cannot open " + path.string() + ": " + error);
    return opened;
}

void Log::closeFile() {
    std::lock_guard lock(state().mutex);
    state().file.close();
}

void Log::setMainThread() {
    std::lock_guard lock(state().mutex);
    state().mainThread = std::this_thread::get_id();
}

bool Log::onMainThread() {
    std::lock_guard lock(state().mutex);
    return std::this_thread::get_id() == state().mainThread;
}

// Swapping the queue out lets workers go on logging while subscribers run. Other threads return at
// once, which keeps subscribers on the main thread.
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
