/*
 * Checks the animation curves and the confetti burst as plain functions of time: each test asks
 * for the state at chosen moments and compares numbers, so no window, frame loop or clock is
 * involved.
 */
#include <gtest/gtest.h>

#include "platform/imgui/Confetti.h"
#include "platform/imgui/Tween.h"

using platform::Confetti;
using platform::Look;
using platform::Tween;

TEST(Tween, EntrancesEndAtRestExitsHoldThenReturn) {
    struct Case {
        const char* clip;
        float t;
        // Offset, scale and opacity in the order dx, dy, scale, alpha; the rows use an empty {} as
        // the pose at rest.
        Look look;
    } cases[] = {
        {"GrowAnimation", 0, {0, 0, 0, 1}},
        {"GrowAnimation", 0.3f, {}},
        {"enterRightArrowAnimation", 0, {120, 0, 1, 0}},
        {"ShrinkButton", 0.3f, {0, 0, 0, 1}},
        {"ShrinkButton", 1.0f, {0, 0, 0, 1}}, // held shrunk
        {"ShrinkButton", 0.3f + Tween::kHold, {}},
        {"LeaveUpAnim", 0.3f, {0, -300, 1, 0}},
        {"LeaveDown", 0.3f, {0, 300, 1, 0}},
        {"leaveAnimation", 0.3f, {400, 0, 1, 0}},
        {"SomethingElse", 0.5f, {}},
    };
    for (const auto& c : cases) {
        const Look l = Tween::at(c.clip, c.t);
        EXPECT_NEAR(l.dx, c.look.dx, 1e-3) << c.clip << " at " << c.t;
        EXPECT_NEAR(l.dy, c.look.dy, 1e-3) << c.clip << " at " << c.t;
        EXPECT_NEAR(l.scale, c.look.scale, 1e-3) << c.clip << " at " << c.t;
        EXPECT_NEAR(l.alpha, c.look.alpha, 1e-3) << c.clip << " at " << c.t;
    }
    // By 0.5 s the same clip is back at rest, as the last row shows, so the pulse is sampled
    // early.
    EXPECT_LT(Tween::at("SomethingElse", 0.1f).scale, 1) << "a press pulse";
}

TEST(Confetti, BurstIsRepeatableRisesFallsAndFades) {
    const engine::Color tint{1, 0, 0, 1};
    const auto a = Confetti::piecesAt(7, 40, 0.5f, 2, tint);
    const auto b = Confetti::piecesAt(7, 40, 0.5f, 2, tint);
    ASSERT_EQ(a.size(), 40u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Exact equality holds only while a piece depends on nothing but the arguments.
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
    }
    auto meanY = [](const std::vector<Confetti::Piece>& ps) {
        float s = 0;
        for (auto& p : ps)
            s += p.y;
        return s / ps.size();
    };
    // y grows downwards, so a negative mean lies above the burst's origin.
    EXPECT_LT(meanY(Confetti::piecesAt(7, 40, 0.2f, 2, tint)), 0) << "shot upwards first";
    EXPECT_GT(meanY(Confetti::piecesAt(7, 40, 1.8f, 2, tint)),
              meanY(Confetti::piecesAt(7, 40, 0.6f, 2, tint)))
        << "then falling";
    // At 2 of 2 the burst is over.
    for (auto& p : Confetti::piecesAt(7, 40, 2, 2, tint))
        EXPECT_EQ(p.alpha, 0);
    EXPECT_TRUE(Confetti::piecesAt(7, 0, 1, 2, tint).empty());
}
