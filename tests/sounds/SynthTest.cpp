/*
 * Tests the synthesis building blocks by feeding them known signals and measuring what comes out.
 * The table sine is held against the library's, and oscillators are rendered and measured for
 * frequency and range. Filters are judged by the level of a sine after it has settled, and the
 * finishing step by peak, mean and edges. Oscillators and filters carry state from sample to
 * sample, so each measurement starts with fresh ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SoundTestTools.h"
#include "scene/sounds/Synth.h"

using namespace sounds;

TEST(Synth, TableSineMatchesTheLibrarySineForAnyTurnCount) {
    float worst = 0.0f;
    // Covers about -14.6 to 14.6 turns in steps that do not divide a turn evenly, so the phases
    // fall between table entries too.
    for (int i = -20000; i <= 20000; ++i) {
        const double turns = i * 0.000731; // many phases, negative and several turns
        worst =
            std::max(worst, std::abs(sine(turns) - static_cast<float>(std::sin(2 * M_PI * turns))));
    }
    EXPECT_LT(worst, 1e-5f);
    EXPECT_EQ(toPhase(-0.25), toPhase(0.75));
}

TEST(Synth, OscillatorsRunAtTheirFrequencyWithinRange) {
    struct Case {
        const char* wave;
        float (*next)(Osc&, float);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case and all
    // four waves share one body.
    for (const Case c : {Case{"sine", [](Osc&o, float hz) { return o.sine(hz); }},
                         Case{"saw", [](Osc&o, float hz) { return o.saw(hz); }},
                         Case{"square", [](Osc&o, float hz) { return o.square(hz); }},
                         Case{"triangle", [](Osc&o, float hz) { return o.triangle(hz); }}}) {
        SCOPED_TRACE(c.wave);
        Osc osc;
        const Samples s = render(1.0f, [&](float) { return c.next(osc, 441.0f); });
        EXPECT_NEAR(soundtest::dominantHz(s, 0.5f), 441.0f, 3.0f);
        for (float x : s)
            ASSERT_LE(std::abs(x), 1.2f);
    }
    Osc osc;
    int turns = 0;
    // One second at 100 Hz should wrap 100 times; one more or less is allowed for rounding at the
    // last turn.
    for (int i = 0; i < kSampleRate; ++i)
        turns += osc.wrapped(100.0f);
    EXPECT_NEAR(turns, 100, 1);
}

TEST(Synth, FiltersPassTheirBandAndCutTheRest) {
    auto gainOf = [](auto setUp, float hz) {
        Biquad f;
        setUp(f);
        Osc osc;
        const Samples s = render(0.5f, [&](float) { return f.process(osc.sine(hz)); });
        // A unit sine has an RMS of sqrt(0.5), so the quotient is 1 when the filter leaves it
        // unchanged. Measuring starts at 0.25 s to skip the filter's settling.
        return soundtest::rmsAt(s, 0.25f, 0.2f) / std::sqrt(0.5f);
    };
    const auto low = [](Biquad& f) { f.lowPass(500.0f); };
    const auto high = [](Biquad& f) { f.highPass(2000.0f); };
    const auto band = [](Biquad& f) { f.bandPass(1000.0f, 5.0f); };
    EXPECT_GT(gainOf(low, 100.0f), 0.9f);
    EXPECT_LT(gainOf(low, 5000.0f), 0.02f);
    EXPECT_GT(gainOf(high, 8000.0f), 0.9f);
    EXPECT_LT(gainOf(high, 200.0f), 0.02f);
    EXPECT_NEAR(gainOf(band, 1000.0f), 1.0f, 0.05f);
    EXPECT_LT(gainOf(band, 250.0f), 0.1f);
}

TEST(Synth, FinishScalesThePeakRemovesOffsetAndFadesTheEdges) {
    Osc osc;
    // The input runs from -1.5 to 2.5. Once the 0.5 offset is gone the swing is 2.0 each way,
    // which must come down to 0.7.
    Samples s = render(1.0f, [&](float) { return 0.5f + 2.0f * osc.sine(200.0f); });
    finish(s, 0.7f);
    float peak = 0.0f;
    double mean = 0.0;
    for (float x : s)
        peak = std::max(peak, std::abs(x)), mean += x;
    EXPECT_NEAR(peak, 0.7f, 0.02f);
    EXPECT_LT(std::abs(mean / s.size()), 0.01);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_LT(std::abs(s.back()), 1e-3f);
    // Silence has a peak of 0, so scaling by target over peak would divide by zero; the samples
    // must stay exactly 0.
    Samples quiet(100, 0.0f);
    finish(quiet);
    for (float x : quiet)
        EXPECT_EQ(x, 0.0f);
}
