#pragma once
#include <atomic>
#include <functional>
#include <memory>

namespace engine {

// A handle to a background task. Nothing needs to wait on it.
class TaskHandle {
  public:
    struct State {
        std::atomic<bool> done{false};
        std::atomic<bool> failed{false};
    };
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<State> s) : state_(std::move(s)) {}
    bool valid() const { return state_ != nullptr; }
    bool done() const { return state_ && state_->done.load(std::memory_order_acquire); }
    bool failed() const { return state_ && state_->failed.load(std::memory_order_acquire); }

  private:
    std::shared_ptr<State> state_;
};

// Worker threads on oneTBB. A task's exception never escapes: it is caught and logged as an
// exception ("Task failed"), and the handle reads failed() and done().
class TaskPool {
  public:
    static TaskHandle run(std::function<void()> task);
    // For work that may block on the file system (reading a sound file): it runs on a few
    // threads of its own, so a file that hangs never holds up scoring or the other files. Such
    // work that has run (or waited for a thread) for a quarter of a second counts as stalled:
    // nothing below waits for it any more.
    static TaskHandle runBlocking(std::function<void()> task);
    // Blocks until every started task has ended, or stalled for blocking work (tests). Not for
    // the game loop.
    static void waitAll();
    // Blocks until every task of run() has ended; blocking work is not waited for (quitting).
    static void waitComputing();
    // Blocking work that no thread has begun is dropped: its handle reads failed() and done()
    // and its function is never called (quitting).
    static void giveUpQueuedReads();
    // Tasks that have not ended, stalled blocking work left out: what a frame of a stepped
    // clock may wait for.
    static int running();
};

} // namespace engine
