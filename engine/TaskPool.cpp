#include "engine/TaskPool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "engine/Guarded.h"

namespace engine {

namespace {
struct Pool {
    tbb::task_group group;
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable idle;
    ~Pool() { group.wait(); }
};
Pool& pool() {
    static Pool p;
    return p;
}
} // namespace

TaskHandle TaskPool::run(std::function<void()> task) {
    auto state = std::make_shared<TaskHandle::State>();
    auto& p = pool();
    p.running.fetch_add(1);
    p.group.run([state, task = std::move(task)] {
        bool ok = guarded("Task failed", task);
        state->failed.store(!ok, std::memory_order_release);
        state->done.store(true, std::memory_order_release);
        auto& pp = pool();
        if (pp.running.fetch_sub(1) == 1) {
            std::lock_guard lock(pp.mutex);
            pp.idle.notify_all();
        }
    });
    return TaskHandle(state);
}

void TaskPool::waitAll() {
    auto& p = pool();
    std::unique_lock lock(p.mutex);
    p.idle.wait(lock, [&] { return p.running.load() == 0; });
}

int TaskPool::running() {
    return pool().running.load();
}

} // namespace engine
