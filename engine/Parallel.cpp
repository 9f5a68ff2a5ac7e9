#include "engine/Parallel.h"

#include <algorithm>

#if defined(__SANITIZE_THREAD__)
#define SOUNDALIKE_RACE_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SOUNDALIKE_RACE_CHECKED 1
#endif
#endif

#ifdef SOUNDALIKE_NO_TBB
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/TaskPool.h"
#else
#include <tbb/blocked_range.h>
#include <tbb/blocked_range2d.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

namespace engine {

#ifdef SOUNDALIKE_NO_TBB

namespace {
// The most threads a loop may use; 0 for no limit.
std::atomic<std::size_t> threadLimit{0};

std::size_t threadsAllowed() {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t limit = threadLimit.load(std::memory_order_relaxed);
    return limit == 0 ? cores : std::min(cores, limit);
}

// One loop's parts: whoever takes the next index runs that part. The caller runs parts until
// none is left and then waits only for parts that others have taken; a helper that arrives
// late finds nothing to take and leaves at once, touching only this shared record.
struct Parts {
    std::size_t count = 0;
    std::function<void(std::size_t)> run; // valid while parts remain untaken or running
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> left{0};
    std::mutex mutex;
    std::condition_variable finished;

    void work() {
        for (;;) {
            const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            run(i);
            if (left.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
};

void runParts(std::size_t count, std::function<void(std::size_t)> run) {
    if (count == 0) return;
    const std::size_t threads = threadsAllowed();
    if (count == 1 || threads <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            run(i);
        return;
    }
    auto parts = std::make_shared<Parts>();
    parts->count = count;
    parts->run = std::move(run);
    parts->left.store(count, std::memory_order_relaxed);
    const std::size_t helpers = std::min(count, threads) - 1;
    for (std::size_t h = 0; h < helpers; ++h)
        TaskPool::run([parts] { parts->work(); });
    parts->work();
    std::unique_lock lock(parts->mutex);
    parts->finished.wait(lock, [&] { return parts->left.load(std::memory_order_acquire) == 0; });
}

std::size_t partsOf(std::size_t n, std::size_t grain) {
    grain = std::max<std::size_t>(grain, 1);
    return (n + grain - 1) / grain;
}
} // namespace

// Our own threads hand the parts over where the race checker sees it: it checks them at work.
bool runsSerially() {
    return threadsAllowed() <= 1;
}

struct ThreadLimit::Held {
    std::size_t before;
};

ThreadLimit::ThreadLimit(std::size_t threads)
    : held_(new Held{threadLimit.exchange(std::max<std::size_t>(threads, 1))}) {}

ThreadLimit::~ThreadLimit() {
    threadLimit.store(held_->before);
}

void parallelFor(std::size_t begin, std::size_t end, std::size_t grain, const PartBody& body) {
    if (end <= begin) return;
    if (runsSerially()) return body(begin, end);
    grain = std::max<std::size_t>(grain, 1);
    runParts(partsOf(end - begin, grain), [&](std::size_t i) {
        const std::size_t b = begin + i * grain;
        body(b, std::min(end, b + grain));
    });
}

void parallelFor2d(std::size_t rowBegin, std::size_t rowEnd, std::size_t rowGrain,
                   std::size_t colBegin, std::size_t colEnd, std::size_t colGrain,
                   const TileBody& body) {
    if (rowEnd <= rowBegin || colEnd <= colBegin) return;
    if (runsSerially()) return body(rowBegin, rowEnd, colBegin, colEnd);
    rowGrain = std::max<std::size_t>(rowGrain, 1);
    colGrain = std::max<std::size_t>(colGrain, 1);
    const std::size_t cols = partsOf(colEnd - colBegin, colGrain);
    runParts(partsOf(rowEnd - rowBegin, rowGrain) * cols, [&](std::size_t i) {
        const std::size_t r = rowBegin + (i / cols) * rowGrain;
        const std::size_t c = colBegin + (i % cols) * colGrain;
        body(r, std::min(rowEnd, r + rowGrain), c, std::min(colEnd, c + colGrain));
    });
}

#else

bool runsSerially() {
#ifdef SOUNDALIKE_RACE_CHECKED
    // libtbb is not built for the race checker, which cannot see how it hands the parts over.
    return true;
#else
    return tbb::this_task_arena::max_concurrency() <= 1 ||
           tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) <= 1;
#endif
}

struct ThreadLimit::Held {
    tbb::global_control limit;
};

ThreadLimit::ThreadLimit(std::size_t threads)
    : held_(new Held{
          {tbb::global_control::max_allowed_parallelism, std::max<std::size_t>(threads, 1)}}) {}

ThreadLimit::~ThreadLimit() = default;

void parallelFor(std::size_t begin, std::size_t end, std::size_t grain, const PartBody& body) {
    if (end <= begin) return;
    if (runsSerially()) return body(begin, end);
    // Isolated: while it waits, the calling thread helps with these parts only, never with an
    // unrelated task of the pool (another player's whole comparison) that would delay this one.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(begin, end, std::max<std::size_t>(grain, 1)),
            [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
    });
}

void parallelFor2d(std::size_t rowBegin, std::size_t rowEnd, std::size_t rowGrain,
                   std::size_t colBegin, std::size_t colEnd, std::size_t colGrain,
                   const TileBody& body) {
    if (rowEnd <= rowBegin || colEnd <= colBegin) return;
    if (runsSerially()) return body(rowBegin, rowEnd, colBegin, colEnd);
    using Range = tbb::blocked_range2d<std::size_t>;
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(Range(rowBegin, rowEnd, std::max<std::size_t>(rowGrain, 1), colBegin,
                                colEnd, std::max<std::size_t>(colGrain, 1)),
                          [&](const Range& r) {
                              body(r.rows().begin(), r.rows().end(), r.cols().begin(),
                                   r.cols().end());
                          });
    });
}

#endif

} // namespace engine
