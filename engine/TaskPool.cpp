#include "engine/TaskPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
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
// Without oneTBB (the web build): up to one worker thread per core (at most eight), each taking
// the queued jobs in turn. A thread is made only when a job finds none free: a page makes a
// web worker for each, so a start that queues little keeps few. The pool is never destroyed:
// the page ends its threads.
struct Pool {
    const int cores = std::clamp(int(std::thread::hardware_concurrency()), 1, 8);
    std::atomic<int> running{0};
    std::mutex mutex;
    std::condition_variable idle;
    std::condition_variable work;
    std::deque<Job> jobs;
    int threads = 0;  // made, under the mutex
    int starting = 0; // made, not yet waiting for work
    int waiting = 0;  // waiting for work
    // Called with the mutex held, after the job is queued.
    void wake() {
        if (waiting + starting < int(jobs.size()) && threads < cores) {
            ++threads;
            ++starting;
            std::thread([this] { loop(); }).detach();
        }
        work.notify_one();
    }
    void loop() {
        bool first = true;
        for (;;) {
            {
                std::unique_lock lock(mutex);
                if (first) --starting;
                first = false;
                ++waiting;
                work.wait(lock, [&] { return !jobs.empty(); });
                --waiting;
            }
            runOne();
        }
    }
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
// ending. A job that has run, or waited for a thread, longer than kStallAfter counts as
// stalled: nothing waits for it any more (not the frames, not quitting), and it no longer
// takes one of the lane's places, so the files behind it are read by a new thread.
struct BlockingLane {
    using Clock = std::chrono::steady_clock;
    static constexpr int kThreads = 4;     // reading at once, stalled ones not counted
    static constexpr int kMaxThreads = 64; // stalled ones included
    static constexpr auto kStallAfter = std::chrono::milliseconds(250);

    struct Queued {
        Job job;
        Clock::time_point since;
    };
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable queued; // wakes the watcher
    std::deque<Queued> jobs;
    std::multiset<Clock::time_point> reading; // when each running job began
    int threads = 0;
    int starting = 0; // made, not yet waiting for work
    int waiting = 0;
    bool watching = false;

    static bool stalled(Clock::time_point since, Clock::time_point now) {
        return now - since > kStallAfter;
    }
    // Jobs, running or queued, that are not stalled. Under the lock.
    int fresh(Clock::time_point now) const {
        int n = 0;
        for (auto t : reading)
            n += !stalled(t, now);
        for (auto& q : jobs)
            n += !stalled(q.since, now);
        return n;
    }
    // Starts a thread when queued work has none to take it and the running jobs that still
    // hold a place leave one free. Under the lock.
    void spawnIfNeeded(Clock::time_point now) {
        const int idle = waiting + starting;
        if (jobs.empty() || idle >= int(jobs.size()) || threads >= kMaxThreads) return;
        int busy = 0;
        for (auto t : reading)
            busy += !stalled(t, now);
        if (busy + idle >= kThreads) return;
        ++threads;
        ++starting;
        std::thread([this] { loop(); }).detach();
    }

    // While work is queued, looks now and then whether the threads it waits for have stalled.
    void watch() {
        std::unique_lock lock(mutex);
        for (;;) {
            queued.wait(lock, [&] { return !jobs.empty(); });
            spawnIfNeeded(Clock::now());
            queued.wait_for(lock, kStallAfter / 4);
        }
    }
    // Under the lock.
    void push(Job job) {
        const auto now = Clock::now();
        jobs.push_back({std::move(job), now});
        spawnIfNeeded(now);
        work.notify_one();
        if (!watching) {
            watching = true;
            std::thread([this] { watch(); }).detach();
        }
        queued.notify_one();
    }

    void loop() {
        std::unique_lock lock(mutex);
        --starting;
        for (;;) {
            ++waiting;
            work.wait(lock, [&] { return !jobs.empty(); });
            --waiting;
            Job job = std::move(jobs.front().job);
            jobs.pop_front();
            const auto began = reading.insert(Clock::now());
            lock.unlock();
            runJob(job);
            lock.lock();
            reading.erase(began);
        }
    }
};
BlockingLane& lane() {
    static auto* l = new BlockingLane;
    return *l;
}

int freshBlocking() {
    auto& l = lane();
    std::lock_guard lock(l.mutex);
    const auto now = BlockingLane::Clock::now();
    l.spawnIfNeeded(now);
    return l.fresh(now);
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
    l.push({std::move(task), state});
    return TaskHandle(state);
}

void TaskPool::waitComputing() {
    auto& p = pool();
    std::unique_lock lock(p.mutex);
    p.idle.wait(lock, [&] { return p.running.load() == 0; });
}

void TaskPool::waitAll() {
    // A task of one kind may start one of the other: wait until both are idle at once. A
    // stalled read ends that wait by stalling, so the lane is looked at now and then.
    for (;;) {
        waitComputing();
        while (freshBlocking() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (poolIdle()) return;
    }
}

void TaskPool::giveUpQueuedReads() {
    auto& l = lane();
    std::deque<BlockingLane::Queued> dropped;
    {
        std::lock_guard lock(l.mutex);
        dropped.swap(l.jobs);
    }
    for (auto& q : dropped) {
        q.job.body = nullptr;
        q.job.state->failed.store(true, std::memory_order_release);
        q.job.state->done.store(true, std::memory_order_release);
    }
}

int TaskPool::running() {
    return pool().running.load() + freshBlocking();
}

} // namespace engine
