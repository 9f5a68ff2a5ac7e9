#include "engine/ObjectStoreWriter.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreFiles.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct Step {
    storefiles::Filled file; // a write; no temporary for a removal
    fs::path path;
    std::string bytes; // what a read of the path sees until the step is done
    bool removal = false;
};

// Lives to the end of the process: the writer thread may still wait on it while the process
// ends.
struct Queue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Step> steps; // the front one is running while `busy`
    bool busy = false;
    bool threadStarted = false;
    std::string failed; // why this run saves nothing more, once a step failed
    ObjectStoreWriter::FailureHandler handler;
};

Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

// Runs one step; the message of a failed write, or nothing. A file that cannot be removed is
// only logged: the catalog before it no longer lists it, so what is kept is a stray file, and
// the saves after it go on.
std::string run(Step& step) {
    if (!step.removal) {
        try {
            storefiles::finish(step.file);
        } catch (const StoreIoError& e) {
            return e.what();
        }
        return {};
    }
    if (::unlink(step.path.c_str()) != 0 && errno != ENOENT)
        Log::error("ObjectStore: cannot remove " + step.path.string() + ": " +
                   std::strerror(errno));
    return {};
}

#ifndef __EMSCRIPTEN__
void report(const std::string& message) {
    Log::error("ObjectStore: " + message);
    Queue& q = queue();
    ObjectStoreWriter::FailureHandler handler;
    {
        std::lock_guard lock(q.mutex);
        handler = q.handler;
    }
    if (!handler) return;
    // The engine flushes before it goes, so it is still there while a step runs.
    if (Engine* e = Engine::instance()) e->post([handler, message] { handler(message); });
}

void writerLoop() {
    Queue& q = queue();
    std::unique_lock lock(q.mutex);
    for (;;) {
        q.changed.wait(lock, [&] { return !q.steps.empty(); });
        q.busy = true;
        Step& step = q.steps.front();
        lock.unlock();
        const std::string failure = run(step);
        lock.lock();
        q.steps.pop_front();
        std::deque<Step> dropped;
        if (!failure.empty()) {
            dropped.swap(q.steps);
            q.failed = failure;
        }
        lock.unlock();
        for (Step& later : dropped)
            storefiles::discard(later.file);
        if (!failure.empty()) {
            report(failure + (dropped.empty() ? std::string()
                                              : "; " + std::to_string(dropped.size()) +
                                                    " later saves were not made"));
        }
        // Busy until the failure is handed on: the engine that takes it waits for this.
        lock.lock();
        q.busy = false;
        q.changed.notify_all();
    }
}

#endif

void enqueue(Step step) {
#ifdef __EMSCRIPTEN__
    // In memory: nothing to wait for.
    if (const std::string failure = run(step); !failure.empty()) throw StoreIoError(failure);
#else
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    // After a failed step nothing more goes to the disk in this run: a later catalog could
    // list the file that failed, a later removal take a file the stored catalog still lists.
    if (!q.failed.empty()) {
        storefiles::discard(step.file);
        const std::string why = "Not saved: an earlier save could not be finished (" + q.failed +
                                "), so nothing more is saved until the game is started again";
        if (!step.removal) throw StoreIoError(why);
        Log::error("ObjectStore: " + step.path.string() + " is kept. " + why);
        return;
    }
    if (!q.threadStarted) {
        std::thread(writerLoop).detach();
        q.threadStarted = true;
    }
    q.steps.push_back(std::move(step));
    q.changed.notify_all();
#endif
}

} // namespace

void ObjectStoreWriter::write(const fs::path& path, std::string bytes) {
    Step step;
    step.file = storefiles::fill(path, bytes);
    step.path = path;
    step.bytes = std::move(bytes);
    enqueue(std::move(step));
}

void ObjectStoreWriter::remove(const fs::path& path) {
    Step step;
    step.path = path;
    step.removal = true;
    enqueue(std::move(step));
}

ObjectStoreWriter::Pending ObjectStoreWriter::pending(const fs::path& path, std::string* bytes) {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    for (auto it = q.steps.rbegin(); it != q.steps.rend(); ++it) {
        if (it->path != path) continue;
        if (it->removal) return Pending::removed;
        if (bytes) *bytes = it->bytes;
        return Pending::written;
    }
    return Pending::none;
}

void ObjectStoreWriter::flush() {
    Queue& q = queue();
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return q.steps.empty() && !q.busy; });
}

void ObjectStoreWriter::startRun() {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.failed.clear();
}

void ObjectStoreWriter::onFailure(FailureHandler handler) {
    Queue& q = queue();
    std::lock_guard lock(q.mutex);
    q.handler = std::move(handler);
}

} // namespace engine
