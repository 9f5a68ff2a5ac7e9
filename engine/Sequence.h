#pragma once
#include "engine/Coroutine.h"
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/FlagGuard.h"

namespace engine {

// A timed sequence: a C++20 coroutine that belongs to a component (Component::startSequence).
//
//   engine::Sequence MyPanel::fadeOut(engine::FlagGuard guard) {
//       co_await engine::waitSeconds(1.2f);              // seconds of game time
//       co_await engine::waitUntil([&] { return done; }); // tested once per frame
//       co_await engine::nextFrame();
//       co_await otherStep();                              // a nested Sequence, run to its end
//   }
//
// The first step runs inside startSequence; later steps resume on the main thread after the
// frame's update(). Hiding (inactive in hierarchy) or destroying the owner's object, cancel(),
// or stopAllSequences() ends the sequence: its frame is destroyed without running the
// remaining steps, so the destructors of its locals and parameters run (see FlagGuard).
// An exception escaping a step is logged as an exception and ends that sequence only.
// Write sequences as member or free functions: parameters are copied into the frame, but a
// capturing lambda's captures live in the lambda object, which must outlive the sequence.
class Sequence {
  public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    enum class WaitKind { None, Frame, Seconds, Condition, Child };

    struct promise_type {
        WaitKind kind = WaitKind::None;
        std::uint64_t sinceFrame = 0;    // frame in which the wait began
        double until = 0;                // game time for Seconds
        std::function<bool()> condition; // resume when it returns true
        Handle child;                    // nested sequence being awaited (owned)
        Handle continuation;             // parent awaiting this one
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(Handle h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return coro::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        ~promise_type() {
            if (child) child.destroy();
        }
    };

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }

    // co_await of a nested sequence: it starts at once and the caller resumes after its end;
    // an exception escaping it is rethrown in the caller.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        coro::coroutine_handle<> await_suspend(Handle parent) noexcept {
            parent.promise().kind = WaitKind::Child;
            parent.promise().child = child;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume();
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// Awaitables (only meaningful inside a Sequence run by the Engine).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitCondition {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h);
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double seconds) {
    return WaitSeconds{seconds};
}
inline WaitCondition waitUntil(std::function<bool()> c) {
    return WaitCondition{std::move(c)};
}
inline WaitCondition waitWhile(std::function<bool()> c) {
    return WaitCondition{[c = std::move(c)] { return !c(); }};
}
inline WaitFrame nextFrame() {
    return {};
}

// Handle to a started sequence. Empty handles are safe to use.
class SequenceHandle {
  public:
    struct State;
    SequenceHandle() = default;
    explicit SequenceHandle(std::weak_ptr<State> s) : state_(std::move(s)) {}
    // Ends the sequence now (its locals' destructors run), or right after its current step
    // when it cancels itself.
    void cancel();
    bool running() const;
    explicit operator bool() const { return running(); }

  private:
    std::weak_ptr<State> state_;
};

} // namespace engine
