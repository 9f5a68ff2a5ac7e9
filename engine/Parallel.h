#pragma once
#include <cstddef>
#include <functional>
#include <memory>

// Data-parallel loops for the analysis: a range is cut into parts that run on the task pool's
// threads while the caller works on parts too; the call returns when every part is done.
//
//     engine::parallelFor(0, frames, 64, [&](std::size_t begin, std::size_t end) {
//         for (std::size_t f = begin; f < end; ++f) transform(f);
//     });
//
// Rules: parts must write disjoint outputs (they run in any order, on any thread); the body
// must not throw; a call may be made from a pool task (the caller then never waits for an
// unrelated task: it helps with its own parts only). Where one thread is allowed, or on
// oneTBB under the race checker, the whole range runs on the calling thread in one part.
//
// The desktop runs this on oneTBB; the web build, which has no oneTBB, on the task pool's own
// threads (so does a native build made with SOUNDALIKE_NO_TBB, which the race checker runs).
namespace engine {

using PartBody = std::function<void(std::size_t begin, std::size_t end)>;
using TileBody = std::function<void(std::size_t rowBegin, std::size_t rowEnd, std::size_t colBegin,
                                    std::size_t colEnd)>;

// Parts of about `grain` items (at least one).
void parallelFor(std::size_t begin, std::size_t end, std::size_t grain, const PartBody& body);

// Tiles of about rowGrain × colGrain items.
void parallelFor2d(std::size_t rowBegin, std::size_t rowEnd, std::size_t rowGrain,
                   std::size_t colBegin, std::size_t colEnd, std::size_t colGrain,
                   const TileBody& body);

// True where work cut into parts runs on one thread only.
bool runsSerially();

// While it lives, the loops above use at most `threads` threads, the caller's included (tests
// and benchmarks that compare thread counts). Made and destroyed on one thread, nested in order.
class ThreadLimit {
  public:
    explicit ThreadLimit(std::size_t threads);
    ~ThreadLimit();
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

  private:
    struct Held;
    std::unique_ptr<Held> held_;
};

} // namespace engine
