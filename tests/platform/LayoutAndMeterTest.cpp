#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <tuple>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/FlowLayout.h"
#include "platform/imgui/FrameStats.h"
#include "platform/imgui/LevelMeter.h"
#include "platform/imgui/PortraitLayout.h"

using platform::LevelMeter;
using platform::PortraitLayout;

TEST(PortraitLayout, TakesTheScreensShapeAndKeepsAUnitAFingersShare) {
    struct Case {
        float w, h, ratio;
        platform::Insets safe;
        float scale, width, height, ox, oy, overflow;
    } cases[] = {
        {540, 960, 1, {}, 1, 540, 960, 0, 0, 0},            // the default window: the design itself
        {1080, 1920, 1, {}, 2, 540, 960, 0, 0, 0},          // a larger window of its shape
        {540, 1200, 1, {}, 1, 540, 1200, 0, 0, 0},          // taller: a taller canvas, no bars
        {1080, 1920, 3, {}, 2.25f, 480, 853.333f, 0, 0, 0}, // 360 x 640 CSS px: narrower
        {1080, 2560, 3, {}, 2.25f, 480, 1137.778f, 0, 0, 0}, // 360 x 853: and taller
        {1170, 2532, 3, {}, 2.25f, 520, 1125.333f, 0, 0, 0}, // 390 x 844 at 3
        {1170, 2532, 3, {0, 141, 0, 102}, 2.25f, 520, 1017.333f, 0, 141, 0}, // its notch, its bar
        {1920, 1080, 1, {}, 1080 / 853.f, 540, 853, (1920 - 540 * 1080 / 853.f) / 2, 0, 0},
        // A phone on its side: the portrait column at its least scale, scrolled.
        {1280, 720, 2, {}, 1.5f, 540, 853, (1280 - 810) / 2.f, 0, 853 * 1.5f - 720},
    };
    for (const auto& c : cases) {
        const auto l = PortraitLayout::fit(c.w, c.h, c.ratio, c.safe);
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NEAR(l.scale, c.scale, 1e-3) << at;
        EXPECT_NEAR(l.width, c.width, 1e-2) << at;
        EXPECT_NEAR(l.height, c.height, 1e-2) << at;
        EXPECT_NEAR(l.origin.x, c.ox, 1e-2) << at;
        EXPECT_NEAR(l.origin.y, c.oy, 1e-2) << at;
        EXPECT_NEAR(l.overflow(), c.overflow, 1e-2) << at;
        EXPECT_GE(l.scale / c.ratio, PortraitLayout::kLeastScale - 1e-4) << at;
        const auto back = l.toLogical(l.toWindow({100, 200}));
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 200, 1e-3);
    }
}

TEST(PortraitLayout, AnElementAdaptsToItsParentsSize) {
    using platform::adapt;
    struct Case {
        float at, length, designed, actual, wantAt, wantLength;
    } cases[] = {
        {0, 540, 540, 480, 0, 480},           // fills its parent
        {14, 64, 540, 480, 8.89f, 64},        // a small button keeps its size, its middle moves
        {70, 400, 540, 480, 62.22f, 355.56f}, // a wide one shrinks with the parent
        {0, 100, 960, 1200, 0, 100},          // a header bar stays at the top
        {864, 96, 960, 853, 757, 96},         // a bar at the foot stays there
        {20, 100, 540, 540, 20, 100},         // the designed size: unchanged
        {5000, 64, 540, 480, 4440.89f, 64},   // parked off screen: stays off screen
    };
    for (const auto& c : cases) {
        const auto s = adapt({c.at, c.length}, c.designed, c.actual);
        EXPECT_NEAR(s.at, c.wantAt, 0.01f) << c.at << "+" << c.length << " in " << c.actual;
        EXPECT_NEAR(s.length, c.wantLength, 0.01f) << c.at << "+" << c.length;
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
