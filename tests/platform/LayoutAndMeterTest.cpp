#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl/LevelMeter.h"
#include "platform/sdl/PortraitLayout.h"

using platform::LevelMeter;
using platform::PortraitLayout;

TEST(PortraitLayout, FitsTheCanvasCentredWithBars) {
    struct Case {
        float w, h, scale, ox, oy;
    } cases[] = {
        {540, 960, 1, 0, 0},              // the default window
        {1080, 1920, 2, 0, 0},            // a phone-sized window
        {1920, 1080, 1.125f, 656.25f, 0}, // landscape: bars left and right
        {540, 1200, 1, 0, 120},           // taller: bars above and below
    };
    for (const auto& c : cases) {
        const auto l = PortraitLayout::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(l.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(l.origin.x, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(l.origin.y, c.oy) << c.w << "x" << c.h;
        const auto back = l.toLogical(l.toWindow({100, 200}));
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 200, 1e-3);
    }
}

TEST(LevelMeter, MapsLoudnessAndFallsBack) {
    EXPECT_EQ(LevelMeter::levelOfRms(0), 0);
    EXPECT_NEAR(LevelMeter::levelOfRms(1), 1, 1e-6);
    EXPECT_NEAR(LevelMeter::levelOfRms(0.001f), 0, 1e-6);        // -60 dB
    EXPECT_NEAR(LevelMeter::levelOfRms(0.0316228f), 0.5f, 1e-3); // -30 dB

    LevelMeter m;
    std::vector<float> loud(512, 0.5f), quiet(512, 0.001f);
    m.feed(loud.data(), loud.size());
    const float peak = m.level();
    EXPECT_GT(peak, 0.8f);
    m.feed(quiet.data(), quiet.size());
    EXPECT_EQ(m.level(), peak) << "a quiet block does not pull the bar down at once";
    m.advance(0.1f);
    EXPECT_LT(m.level(), peak);
    m.advance(10);
    EXPECT_EQ(m.level(), 0);
}
