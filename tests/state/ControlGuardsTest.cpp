// The gate that every press passes: it drops a press while the operation's flags are held,
// takes them for the handler and clears them after it, unless the handler keeps them.
#include <gtest/gtest.h>

#include <optional>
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
    std::vector<bool*> flags;
};

const std::vector<Gated>& gated() {
    static const std::vector<Gated> ops = {
        {"addCat", {&G::globalMutex}},
        {"ChooseQuestions", {&G::globalMutex}},
        {"exitSub", {&G::globalMutexStart, &G::globalMutexSound}},
        {"saveAndCloseEditablePopUp",
         {&G::globalMutex, &G::globalMutexStart, &G::globalMutexSound}},
    };
    return ops;
}

TEST_F(ControlGate, APressRunsWithItsFlagsTakenAndIsDroppedWhileOneIsHeld) {
    for (const auto& op : gated()) {
        SCOPED_TRACE(op.operation);
        std::vector<bool> seen;
        ControlGuards::pass(op.operation, [&] {
            for (bool* f : op.flags)
                seen.push_back(*f);
        });
        EXPECT_EQ(seen, std::vector<bool>(op.flags.size(), true)) << "taken while it runs";
        for (bool* f : op.flags)
            EXPECT_FALSE(*f) << "cleared once it returns";

        for (bool* held : op.flags) {
            *held = true;
            bool ran = false;
            ControlGuards::pass(op.operation, [&] { ran = true; });
            EXPECT_FALSE(ran);
            EXPECT_TRUE(ControlGuards::held(op.operation)) << "drawn disabled meanwhile";
            for (bool* f : op.flags)
                EXPECT_EQ(*f, f == held) << "the others are not taken";
            *held = false;
        }
    }
}

TEST_F(ControlGate, AHandlerKeepsTheFlagsItHandsOnAndTheRestAreCleared) {
    std::optional<std::vector<engine::FlagGuard>> kept;
    ControlGuards::pass("saveAndCloseEditablePopUp", [&] {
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
}

TEST_F(ControlGate, OperationsThatCheckThemselvesAndFreeOnesAlwaysRun) {
    // The start sends its usage events before its own check; the question of a deletion and
    // an unguarded control take nothing.
    for (const char* op : {"StartGame", "askDeleteCategories", "turnOff"}) {
        SCOPED_TRACE(op);
        G::globalMutex = G::globalMutexStart = true;
        bool ran = false;
        ControlGuards::pass(op, [&] { ran = true; });
        EXPECT_TRUE(ran);
        EXPECT_TRUE(G::globalMutex && G::globalMutexStart) << "left as they were";
        G::globalMutex = G::globalMutexStart = false;
        ControlGuards::pass(op, [&] { ran = G::globalMutex || G::globalMutexStart; });
        EXPECT_FALSE(ran) << "nothing taken for it";
    }
}

} // namespace
