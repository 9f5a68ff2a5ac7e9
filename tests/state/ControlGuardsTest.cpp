// The gate that every press passes: it drops a press while the operation's flags are held,
// takes those it guards with for the handler and clears them after it, unless the handler
// keeps them; a control's lead-in runs first, also on a press that is dropped.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/ControlGuards.h"
#include "state/Globals.h"

namespace {

using G = Globals;

class ControlGate : public ::testing::Test {
  protected:
    void SetUp() override { G::Reset(); }
    void TearDown() override { G::Reset(); }
};

struct Gated {
    const char* operation;
    std::vector<bool*> takes;  // set while the handler runs
    std::vector<bool*> checks; // only tested
};

const std::vector<Gated>& gated() {
    static const std::vector<Gated> ops = {
        {"addCat", {&G::globalMutex}, {}},
        {"StartGame", {&G::globalMutexStart}, {}},
        {"exitSub", {&G::globalMutexStart, &G::globalMutexSound}, {}},
        {"saveAndCloseEditablePopUp",
         {&G::globalMutex, &G::globalMutexStart, &G::globalMutexSound},
         {}},
        {"changeState", {&G::globalMutex}, {&G::isRecording}},
        {"record", {&G::globalMutexPlayer}, {&G::globalMutexTransition}},
        {"playSound", {}, {&G::globalMutexTransition}},
        {"backToHome", {&G::globalMutex, &G::globalMutexTransition}, {}},
    };
    return ops;
}

std::vector<bool> values(const std::vector<bool*>& flags) {
    std::vector<bool> v;
    for (const bool* f : flags)
        v.push_back(*f);
    return v;
}

TEST_F(ControlGate, APressTakesItsFlagsChecksTheOthersAndIsDroppedWhileOneIsHeld) {
    for (const auto& op : gated()) {
        SCOPED_TRACE(op.operation);
        std::vector<std::string> steps;
        std::vector<bool> taken, checked;
        ControlGuards::pass(
            op.operation, [&] { steps.push_back("lead-in"); },
            [&] {
                steps.push_back("handler");
                taken = values(op.takes);
                checked = values(op.checks);
            });
        EXPECT_EQ(steps, (std::vector<std::string>{"lead-in", "handler"}));
        EXPECT_EQ(taken, std::vector<bool>(op.takes.size(), true)) << "taken while it runs";
        EXPECT_EQ(checked, std::vector<bool>(op.checks.size(), false)) << "checked, not taken";
        for (bool* f : op.takes)
            EXPECT_FALSE(*f) << "cleared once it returns";

        std::vector<bool*> all = op.takes;
        all.insert(all.end(), op.checks.begin(), op.checks.end());
        for (bool* held : all) {
            *held = true;
            steps.clear();
            ControlGuards::pass(
                op.operation, [&] { steps.push_back("lead-in"); },
                [&] { steps.push_back("handler"); });
            EXPECT_EQ(steps, std::vector<std::string>{"lead-in"}) << "only the lead-in runs";
            EXPECT_TRUE(ControlGuards::held(op.operation)) << "drawn disabled meanwhile";
            EXPECT_FALSE(ControlGuards::runAs(op.operation, [] {}));
            for (bool* f : all)
                EXPECT_EQ(*f, f == held) << "the others are not taken";
            *held = false;
        }
        EXPECT_FALSE(ControlGuards::held(op.operation));
    }
}

TEST_F(ControlGate, AHandlerKeepsTheFlagsItHandsOnAndLetsGoOfThoseItPassesOn) {
    std::optional<std::vector<engine::FlagGuard>> kept;
    ControlGuards::pass("saveAndCloseEditablePopUp", {}, [&] {
        kept = ControlGuards::handOn({&G::globalMutex, &G::globalMutexStart});
    });
    EXPECT_TRUE(G::globalMutex);
    EXPECT_TRUE(G::globalMutexStart);
    EXPECT_FALSE(G::globalMutexSound);
    kept.reset();
    EXPECT_FALSE(G::globalMutex);
    EXPECT_FALSE(G::globalMutexStart);

    // Outside a press the handler takes the flag itself.
    {
        auto own = ControlGuards::handOn(G::globalMutex);
        EXPECT_TRUE(G::globalMutex);
    }
    EXPECT_FALSE(G::globalMutex);

    // A replay lets its guard go, so the state change it starts passes and takes it again;
    // a flag the press did not take is left as it is.
    bool changed = false, heldDuringChange = false;
    G::globalMutexSound = true;
    ControlGuards::pass("RedoQuiz", {}, [&] {
        ControlGuards::letGo(G::globalMutex);
        ControlGuards::letGo(G::globalMutexSound);
        EXPECT_FALSE(G::globalMutex);
        changed = ControlGuards::runAs("changeState", [&] { heldDuringChange = G::globalMutex; });
        EXPECT_FALSE(G::globalMutex) << "the change cleared what it took";
    });
    EXPECT_TRUE(changed);
    EXPECT_TRUE(heldDuringChange);
    EXPECT_TRUE(G::globalMutexSound);
    EXPECT_FALSE(G::globalMutex);
}

TEST_F(ControlGate, QuestionsAndFreeControlsAlwaysRunAndTakeNothing) {
    // A question is drawn by the guards of its answer but always opens; an unguarded control
    // has no guards at all.
    struct Case {
        const char* operation;
        bool drawnDisabled;
    };
    for (const Case c : {Case{"askDeleteCategories", true}, Case{"confirmExitToHome", true},
                         Case{"turnOff", false}}) {
        SCOPED_TRACE(c.operation);
        G::globalMutex = G::globalMutexStart = G::globalMutexTransition = true;
        EXPECT_EQ(ControlGuards::held(c.operation), c.drawnDisabled);
        int ran = 0;
        ControlGuards::pass(
            c.operation, [&] { ++ran; }, [&] { ++ran; });
        EXPECT_EQ(ran, 2);
        EXPECT_TRUE(G::globalMutex && G::globalMutexStart && G::globalMutexTransition)
            << "left as they were";
        G::globalMutex = G::globalMutexStart = G::globalMutexTransition = false;
        bool took = false;
        ControlGuards::pass(c.operation, {}, [&] {
            took = G::globalMutex || G::globalMutexStart || G::globalMutexTransition;
        });
        EXPECT_FALSE(took) << "nothing taken for it";
    }
}

} // namespace
