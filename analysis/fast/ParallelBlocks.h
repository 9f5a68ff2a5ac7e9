#pragma once
#include <cstddef>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#if defined(__SANITIZE_THREAD__)
#define SOUNDALIKE_RACE_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SOUNDALIKE_RACE_CHECKED 1
#endif
#endif

namespace fastscore {

// Runs body over range on the pool's threads and returns when every part is done. Isolated:
// while it waits, the calling thread helps with these parts only, never with an unrelated task
// of the pool (another player's whole comparison) that would delay this one.
//
// Under ThreadSanitizer the whole range runs on the calling thread: libtbb is not built for
// the race checker, which cannot see how it hands the parts over, and would report every part.
// The parts write disjoint outputs, so the result is the same either way.
//
// Where only one thread may run (a one-core machine, or a limit set for the pool), the range
// runs on the calling thread too, without the cost of splitting it into tasks.
template <class Range, class Body> void forBlocks(const Range& range, const Body& body) {
#ifdef SOUNDALIKE_RACE_CHECKED
    body(range);
#else
    if (tbb::this_task_arena::max_concurrency() <= 1 ||
        tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) <= 1) {
        body(range);
        return;
    }
    tbb::this_task_arena::isolate([&] { tbb::parallel_for(range, body); });
#endif
}

} // namespace fastscore
