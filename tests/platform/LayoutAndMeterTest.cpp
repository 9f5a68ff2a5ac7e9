#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <tuple>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/sdl/FlowLayout.h"
#include "platform/sdl/FrameStats.h"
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

TEST(FlowLayout, ShortLabelsOfARowShareALineLongOnesStack) {
    using engine::GameObject;
    // Text of n characters at size s: n * s / 2 wide, wrapped to the width given.
    const platform::TextHeight th = [](const std::string& text, float size, float width) {
        const float lineWidth = static_cast<float>(text.size()) * size / 2;
        return std::ceil(lineWidth / width) * size;
    };
    auto page = GameObject::create("Results");
    auto labelled = [&](GameObject* parent, const std::string& text) {
        auto o = GameObject::create("Label", parent);
        o->addComponent<engine::Text>().text = text;
        return o.get();
    };
    auto row = GameObject::create("Row", page.get());
    auto* rank = labelled(row.get(), "1");
    auto* name = labelled(row.get(), "Ann");
    auto* score = labelled(row.get(), "41.1%");
    GameObject::create("Play", row.get())->addComponent<engine::Button>().operation = "play";
    labelled(page.get(), "Listen to the sound, press the microphone and imitate it.");
    labelled(page.get(), "OK");

    const auto rowFlow = platform::flowChildren(*row, 500, 0, th);
    ASSERT_EQ(rowFlow.boxes.size(), 4u);
    const auto& [r, n, s] =
        std::tie(rowFlow.boxes[0].second, rowFlow.boxes[1].second, rowFlow.boxes[2].second);
    EXPECT_EQ(rowFlow.boxes[1].first, name);
    EXPECT_EQ(rowFlow.boxes[0].first, rank);
    EXPECT_EQ(rowFlow.boxes[2].first, score);
    EXPECT_FLOAT_EQ(r.y, n.y);
    EXPECT_FLOAT_EQ(n.y, s.y);
    EXPECT_LT(r.x + r.w, n.x) << "side by side";
    EXPECT_LT(n.x + n.w, s.x);
    EXPECT_GE(rowFlow.boxes[3].second.y, r.y + r.h) << "the button below the line";

    // A sentence too long for half the width keeps a line of its own.
    const auto pageFlow = platform::flowChildren(*page, 500, 960, th);
    ASSERT_EQ(pageFlow.boxes.size(), 3u);
    EXPECT_GT(pageFlow.boxes[2].second.y, pageFlow.boxes[1].second.y);
    EXPECT_FLOAT_EQ(pageFlow.boxes[1].second.w, 500 - 2 * 12);
}

TEST(FrameStats, StartUpFramesStayOutOfTheFigures) {
    platform::FrameStats stats;
    stats.frame(0.5, false); // opening the window
    stats.firstPageDrawn(0.6);
    stats.frame(0.2, false); // drawing the first page
    for (int i = 0; i < 30; ++i)
        stats.frame(1.0 / 60, i % 3 == 0);
    stats.frame(0.04, true);
    EXPECT_EQ(stats.all().frames, 31);
    EXPECT_NEAR(stats.all().longest, 0.04, 1e-9);
    EXPECT_EQ(stats.busy().frames, 11);
    EXPECT_NEAR(stats.busy().fps(), 11 / (10.0 / 60 + 0.04), 1e-6);
    EXPECT_NE(stats.report().find("first_page_ms 600.0"), std::string::npos);
}
