#include "engine/TaskPool.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "engine/Guarded.h"

namespace engine {

namespace {
struct Job {
    std::function<void()> body;
    std::shared_ptr<TaskHandle::State> state;
};

// The jobs cross to the workers through a queue under a mutex rather than inside the TBB
// task itself, so the hand-off is visible to ThreadSanitizer (libtbb is not instrumented).
struct Pool {
    tbb::task_group group;
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    ~Pool() { group.wait(); }
};
Pool& pool() {
    static Pool p;
    return p;
}

void runOne() {
    auto& p = pool();
    Job job;
    {
        std::lock_guard lock(p.mutex);
        if (p.jobs.empty()) return;
        job = std::move(p.jobs.front());
        p.jobs.pop_front();
    }
    bool ok = guarded("Task failed", job.body);
    job.body = nullptr; // the body's captures go before the task counts as done
    job.state->failed.store(!ok, std::memory_order_release);
    job.state->done.store(true, std::memory_order_release);
    std::lock_guard lock(p.mutex);
    if (p.running.fetch_sub(1) == 1) p.idle.notify_all();
}
} // namespace

TaskHandle TaskPool::run(std::function<void()> task) {
    auto state = std::make_shared<TaskHandle::State>();
    auto& p = pool();
    // The TBB task is made under the lock as well: its worker takes the lock before the task's
    // end reads the task's fields, so the race checker sees them handed over too.
    std::lock_guard lock(p.mutex);
    p.running.fetch_add(1);
    p.jobs.push_back({std::move(task), state});
    p.group.run([] { runOne(); });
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
