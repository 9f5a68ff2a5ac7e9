/*
 * Runs coroutine sequences on a component and checks when their steps happen, how they nest, and
 * what is left when they end early or fail. The coroutines append to a vector of strings, so a
 * test reads the order of the steps from it. A FlagGuard held in a coroutine's frame shows through
 * its flag whether that frame has let go. Tests move game time with advance(), and the
 * expectations count it in frames of 1/60 s.
 */
#include <string>
#include <vector>

#include "engine/Sequence.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
struct Host : ComponentBase<Host> {};

// The guard is taken by value, so it moves into the coroutine's frame and lives as long as that
// frame does. The vector stays the caller's and must outlive the sequence.
Sequence steps(std::vector<std::string>& out, FlagGuard guard) {
    out.push_back("begin");
    co_await waitSeconds(1.0);
    out.push_back("after 1s");
    co_await nextFrame();
    out.push_back("next frame");
    // Cleared before "end" is recorded, so the normal path gives the flag back itself and does not
    // wait for the frame to be destroyed.
    guard.clear();
    out.push_back("end");
}

Sequence waitsFor(bool& flag, std::vector<std::string>& out) {
    co_await waitUntil([&] { return flag; });
    out.push_back("flag seen");
}

Sequence inner(std::vector<std::string>& out) {
    co_await waitSeconds(0.5);
    out.push_back("inner done");
}

Sequence outer(std::vector<std::string>& out) {
    co_await inner(out);
    out.push_back("outer resumed");
}

Sequence failing() {
    // Waiting first makes the throw happen in a later frame, when the caller of startSequence()
    // has long returned.
    co_await nextFrame();
    throw std::runtime_error("sequence step failed");
}
} // namespace

class Sequences : public EngineFixture {
  protected:
    std::shared_ptr<GameObject> obj = make("owner");
    Host& host = obj->addComponent<Host>();
    std::vector<std::string> out;
    bool flag = false;
};

TEST_F(Sequences, RunsStepsOnGameTime) {
    flag = true;
    auto h = host.startSequence(steps(out, FlagGuard(flag)));
    EXPECT_EQ(out, (std::vector<std::string>{"begin"})) << "the first step runs at once";
    // 59 frames fall just short of the 1 s wait; the 60th completes it, and nextFrame() then costs
    // one frame more.
    advance(59.0 / 60);
    EXPECT_EQ(out.size(), 1u);
    advance(1.0 / 60);
    EXPECT_EQ(out.back(), "after 1s");
    EXPECT_TRUE(flag);
    advance(1.0 / 60);
    EXPECT_EQ(out.back(), "end");
    EXPECT_FALSE(flag);
    EXPECT_FALSE(h.running());
}

// Hiding, destroying or cancelling ends the sequence without its last steps, and the guard
// held in its frame still clears the flag.
TEST_F(Sequences, EndingEarlyReleasesGuardAndSkipsRemainingSteps) {
    const std::vector<std::string> how = {"hide", "destroy", "cancel", "stopAll"};
    for (const auto& way : how) {
        SCOPED_TRACE(way);
        auto o = make("o");
        auto& c = o->addComponent<Host>();
        std::vector<std::string> seen;
        flag = true;
        auto h = c.startSequence(steps(seen, FlagGuard(flag)));
        // Half way through the 1 s wait, so "begin" is the only step recorded when the sequence is
        // ended.
        advance(0.5);
        if (way == "hide") o->setActive(false);
        if (way == "destroy") o->destroy();
        if (way == "cancel") h.cancel();
        if (way == "stopAll") c.stopAllSequences();
        EXPECT_FALSE(flag);
        EXPECT_FALSE(h.running());
        // Shown again and given 2 s, more than the wait had left, a sequence that was merely
        // paused would go on and add to the vector.
        o->setActive(true);
        advance(2.0);
        EXPECT_EQ(seen, (std::vector<std::string>{"begin"}));
    }
}

// A sequence whose flag was taken from it ends without clearing what the flag's present
// holder set: after a reset, and after a newer guard took it over.
TEST_F(Sequences, AGuardClearsOnlyTheFlagItStillOwns) {
    for (const bool byReset : {true, false}) {
        SCOPED_TRACE(byReset ? "reset" : "taken over");
        auto h = host.startSequence(steps(out, FlagGuard::set(flag)));
        if (byReset) FlagGuard::reset(flag);
        EXPECT_EQ(flag, !byReset);
        // After a reset this takes a free flag; otherwise it takes the flag from the sequence's
        // guard. In both cases the guard.clear() inside steps() must then leave the flag set.
        FlagGuard later = FlagGuard::set(flag);
        advance(1.1); // the sequence ends
        EXPECT_FALSE(h.running());
        EXPECT_TRUE(flag);
        EXPECT_TRUE(later.owns());
        later.clear();
        EXPECT_FALSE(flag);
    }
}

TEST_F(Sequences, StartOnHiddenObjectIsRefusedAndGuardStillClears) {
    obj->setActive(false);
    flag = true;
    auto h = host.startSequence(steps(out, FlagGuard(flag)));
    EXPECT_FALSE(h.running());
    // Even "begin" is missing: calling the coroutine runs none of its body, and the refused start
    // does not run it either.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(flag);
    EXPECT_TRUE(log.has(LogLevel::Error, "inactive"));
}

TEST_F(Sequences, ConditionIsTestedOncePerFrame) {
    int tests = 0;
    // The captures of a coroutine lambda live in the closure and not in the frame, so the closure
    // is kept in a local that outlasts the sequence.
    auto seq = [&]() -> Sequence {
        co_await waitUntil([&] {
            ++tests;
            return flag;
        });
        out.push_back("done");
    };
    host.startSequence(seq());
    advance(5.0 / 60);
    // The start and five frames make five tests in total, so neither adds a second one.
    EXPECT_EQ(tests, 5);
    flag = true;
    advance(1.0 / 60);
    EXPECT_EQ(out, (std::vector<std::string>{"done"}));
}

TEST_F(Sequences, NestedSequenceRunsToItsEndBeforeTheCaller) {
    host.startSequence(outer(out));
    advance(0.4);
    EXPECT_TRUE(out.empty());
    advance(0.2);
    EXPECT_EQ(out, (std::vector<std::string>{"inner done", "outer resumed"}));
}

TEST_F(Sequences, ExceptionEndsOnlyThatSequence) {
    host.startSequence(failing());
    // Shares its component with the failing sequence and is still waiting when that one throws.
    host.startSequence(waitsFor(flag, out));
    advance(0.1);
    EXPECT_TRUE(log.has(LogLevel::Exception, "sequence step failed"));
    flag = true;
    advance(0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"flag seen"}));

    // A step that hides its own object and then fails still reports the failure.
    auto page = make("page");
    auto& owner = page->addComponent<Host>();
    // The order matters: hiding ends this sequence while its own step is still running, and the
    // exception comes after that.
    auto hideThenFail = [&]() -> Sequence {
        co_await nextFrame();
        page->setActive(false);
        throw std::runtime_error("failed after hiding");
    };
    owner.startSequence(hideThenFail());
    advance(0.1);
    EXPECT_TRUE(log.has(LogLevel::Exception, "failed after hiding"));
}

TEST_F(Sequences, SequenceMayHideItsOwnObject) {
    auto seq = [&]() -> Sequence {
        FlagGuard g(flag);
        co_await nextFrame();
        obj->setActive(false);
        // Recorded after the object was hidden: the running step goes on to its next co_await, and
        // only the steps beyond it are dropped.
        out.push_back("hid owner");
        co_await nextFrame();
        out.push_back("never");
    };
    flag = true;
    host.startSequence(seq());
    advance(0.1);
    EXPECT_EQ(out, (std::vector<std::string>{"hid owner"}));
    EXPECT_FALSE(flag);
}
