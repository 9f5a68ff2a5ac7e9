#include "engine/TaskPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#ifndef SOUNDALIKE_NO_TBB
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>
#endif

#include "engine/Guarded.h"

namespace engine {

namespace {
struct Job {
    std::function<void()> body;
    std::shared_ptr<TaskHandle::State> state;
};

void runOne();

#ifndef SOUNDALIKE_NO_TBB
// The jobs cross to the workers through a queue under a mutex rather than inside the TBB
// task itself, so the hand-off is visible to ThreadSanitizer (libtbb is not instrumented).
// The main thread never joins the pool's work (it runs the frames), so the pool's arena gives
// every core to workers: on a two-core machine a comparison alone then runs on two threads.
struct Pool {
    const int cores = std::max(1, tbb::info::default_concurrency());
    tbb::global_control workers{tbb::global_control::max_allowed_parallelism,
                                std::size_t(cores) + 1};
    tbb::task_arena arena{cores, 0};
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<Job> jobs;
    // Called with the mutex held, after the job is queued.
    void wake() {
        // Enqueued, never executed here: the main thread holds no place in the arena and must
        // not wait for a worker to take the task.
        arena.enqueue([] { runOne(); });
    }
    ~Pool() {
        // At exit, the tasks still running finish before the pool goes.
        std::unique_lock lock(mutex);
        idle.wait(lock, [&] { return running.load() == 0; });
    }
};
#else
// Without oneTBB (the web build): one worker thread per core (at most eight, the workers the
// page keeps ready), started with the pool, each taking the queued jobs in turn. The pool is
// never destroyed: the page ends its threads.
struct Pool {
    const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable idle;
    std::condition_variable work;
    std::deque<Job> jobs;
    Pool() {
        for (int i = 0; i < cores; ++i)
            std::thread([this] {
                for (;;) {
                    {
                        std::unique_lock lock(mutex);
                        work.wait(lock, [&] { return !jobs.empty(); });
                    }
                    runOne();
                }
            }).detach();
    }
    void wake() { work.notify_one(); }
};
#endif
Pool& pool() {
#ifndef SOUNDALIKE_NO_TBB
    static Pool p;
    return p;
#else
    static auto* p = new Pool;
    return *p;
#endif
}

// Runs a job's body, catching what it throws, and marks its handle.
void runJob(Job& job) {
    bool ok = guarded("Task failed", job.body);
    job.body = nullptr; // the body's captures go before the task counts as done
    job.state->failed.store(!ok, std::memory_order_release);
    job.state->done.store(true, std::memory_order_release);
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
    runJob(job);
    std::lock_guard lock(p.mutex);
    if (p.running.fetch_sub(1) == 1) p.idle.notify_all();
}

// Work that may block on the file system runs on threads of its own. They are never joined
// and the lane is never destroyed: a thread stuck on a file must not stop the program from
// ending.
struct BlockingLane {
    static constexpr int kThreads = 4;
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable idle;
    std::deque<Job> jobs;
    int running = 0;
    int threads = 0;
    int waiting = 0;

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++waiting;
            work.wait(lock, [&] { return !jobs.empty(); });
            --waiting;
            Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            runJob(job);
            lock.lock();
            if (--running == 0) idle.notify_all();
        }
    }
};
BlockingLane& lane() {
    static auto* l = new BlockingLane;
    return *l;
}

bool poolIdle() {
    auto& p = pool();
    std::lock_guard lock(p.mutex);
    return p.running.load() == 0;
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
    p.wake();
    return TaskHandle(state);
}

TaskHandle TaskPool::runBlocking(std::function<void()> task) {
    auto state = std::make_shared<TaskHandle::State>();
    auto& l = lane();
    std::lock_guard lock(l.mutex);
    ++l.running;
    l.jobs.push_back({std::move(task), state});
    if (l.waiting < int(l.jobs.size()) && l.threads < BlockingLane::kThreads) {
        ++l.threads;
        std::thread([&l] { l.loop(); }).detach();
    }
    l.work.notify_one();
    return TaskHandle(state);
}

void TaskPool::waitAll() {
    // A task of one kind may start one of the other: wait until both are idle at once.
    for (;;) {
        {
            auto& p = pool();
            std::unique_lock lock(p.mutex);
            p.idle.wait(lock, [&] { return p.running.load() == 0; });
        }
        {
            auto& l = lane();
            std::unique_lock lock(l.mutex);
            l.idle.wait(lock, [&] { return l.running == 0; });
        }
        if (poolIdle()) return;
    }
}

int TaskPool::running() {
    int blocking;
    {
        auto& l = lane();
        std::lock_guard lock(l.mutex);
        blocking = l.running;
    }
    return pool().running.load() + blocking;
}

} // namespace engine
