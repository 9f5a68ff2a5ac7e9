#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "analysis/CompareScript.h"
#include "analysis/Diagrams.h"
#include "analysis/FFTAudio.h"

namespace {

using diagrams::Picture;

void expectColor(engine::Color c, float r, float g, float b, const char* where) {
    constexpr float tol = 1.0f / 255.0f + 1e-4f;
    EXPECT_NEAR(c.r, r, tol) << where;
    EXPECT_NEAR(c.g, g, tol) << where;
    EXPECT_NEAR(c.b, b, tol) << where;
    EXPECT_NEAR(c.a, 1.0f, tol) << where;
}

// A tone gliding upward with a loud middle: every frame differs from its neighbours.
std::vector<float> glide(size_t n) {
    std::vector<float> s(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        phase += (300.0 + 1500.0 * t) / 44100.0;
        s[i] = float((0.2 + 0.6 * std::sin(std::numbers::pi * t)) *
                     std::sin(2 * std::numbers::pi * phase));
    }
    return s;
}

} // namespace

TEST(Diagrams, SpectrogramColoursEachBinByItsShareOfTheFrame) {
    Spectrogram s(2, 256);
    s.frame(0)[0] = 0.005;  // half of the full red
    s.frame(0)[3] = 0.2;    // past 10 %: yellow
    s.frame(1)[255] = 0.05; // full red, half green
    const Picture p = diagrams::spectrogramPicture(s);
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.height, 256);
    ASSERT_EQ(p.rgba.size(), 2u * 256u * 4u);
    expectColor(p.at(0, 0), 0.5f, 0.05f, 0, "quiet bin");
    expectColor(p.at(0, 3), 1, 1, 0, "loud bin");
    expectColor(p.at(1, 255), 1, 0.5f, 0, "top bin");
    expectColor(p.at(1, 0), 0, 0, 0, "silent bin");
    // Rows run from the bottom up: bin 255 of frame 1 is the last pixel.
    EXPECT_EQ(p.rgba[(255 * 2 + 1) * 4], 255);
}

TEST(Diagrams, SpectrogramWithoutFramesFails) {
    EXPECT_THROW(diagrams::spectrogramPicture(Spectrogram()), std::exception);
}

TEST(Diagrams, PerfectImitationDrawsWhitePlusesOnTheDiagonal) {
    const auto samples = glide(44100);
    FFTAudio fft;
    std::vector<Amplitudes> amps;
    const Spectrogram original = fft.GetFullSpectrumThreadedTask(
        samples, 1, static_cast<int32_t>(samples.size()), 1.0f, true, amps);
    std::stable_sort(amps.begin(), amps.end(),
                     [](const Amplitudes& a, const Amplitudes& b) { return a.amp > b.amp; });
    ASSERT_GE(original.frames(), 20u);
    std::vector<MatchedData> matched(original.frames());
    CompareScript(std::make_shared<const std::vector<Amplitudes>>(amps))
        .compareSounds(original, original, matched);

    const Picture p = diagrams::distanceMatrixPicture(original, original, matched);
    const int n = static_cast<int>(original.frames());
    EXPECT_EQ(p.width, n);
    EXPECT_EQ(p.height, n);
    int white = 0, cut = 0;
    for (int i = 0; i < n; ++i) {
        const MatchedData& m = matched[static_cast<size_t>(i)];
        if (m.origIndex == i && m.scoreRound == 1) {
            EXPECT_EQ(m.mimicIndex, i);
            expectColor(p.at(i, i), 1, 1, 1, "diagonal");
            ++white;
        } else if (m.scoreRound == 0 && i > 0) {
            ++cut;
        }
    }
    EXPECT_GT(white, n / 2);
    EXPECT_GT(cut, 0); // frames cut at the edges
    // Frame 0 is cut: its black plus sits at (0, 0), overwriting the diagonal's start.
    if (matched[0].scoreRound == 0) expectColor(p.at(0, 0), 0, 0, 0, "frame 0");
    // Far from the diagonal the frames differ: red shows their distance.
    EXPECT_GT(p.at(n / 2, 2).r, 0.2f);
}

TEST(Diagrams, PlusesPastTheBorderAreDropped) {
    Spectrogram a(3, 256), b(3, 256);
    for (size_t i = 0; i < 3; ++i)
        a.frame(i)[i] = b.frame(i)[i] = 1.0;
    std::vector<MatchedData> matched(3);
    for (int i = 0; i < 3; ++i)
        matched[static_cast<size_t>(i)] = {i, i, 0, 2, 0, 0, true};
    const Picture p = diagrams::distanceMatrixPicture(a, b, matched);
    const engine::Color yellow = diagrams::roundColor(2);
    for (int i = 0; i < 3; ++i)
        expectColor(p.at(i, i), yellow.r, yellow.g, yellow.b, "mark");
    // The corners away from the marks keep the distance colour (2 apart is full red): the
    // plus at (0, 0) does not wrap round to (2, 0) or (0, 2).
    expectColor(p.at(2, 0), 1, 0, 0, "corner");
    expectColor(p.at(0, 2), 1, 0, 0, "corner");
}

TEST(Diagrams, RoundColours) {
    struct Case {
        int round;
        engine::Color c;
    };
    const Case cases[] = {{1, {1, 1, 1, 1}}, {3, {0, 1, 0, 1}}, {4, {0, 1, 1, 1}},
                          {5, {1, 0, 1, 1}}, {6, {0, 0, 1, 1}}, {0, {0, 0, 0, 1}},
                          {7, {0, 0, 0, 1}}, {9, {0, 0, 0, 1}}};
    for (const Case& c : cases)
        EXPECT_EQ(diagrams::roundColor(c.round), c.c) << c.round;
    const engine::Color y = diagrams::roundColor(2);
    EXPECT_EQ(y.r, 1);
    EXPECT_GT(y.g, 0.9f);
    EXPECT_LT(y.b, 0.05f);
}
