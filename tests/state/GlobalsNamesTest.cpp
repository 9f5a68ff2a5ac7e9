/*
 * Pins the text nameOf gives for a sample of enumerators and the numbers in the tables indexed by
 * accuracy.
 */
#include <gtest/gtest.h>

#include "state/Globals.h"

TEST(GlobalsNames, EveryEnumerationValueHasItsDeclaredName) {
    EXPECT_EQ(Globals::nameOf(Globals::Accuracy::Detailed), "Detailed");
    EXPECT_EQ(Globals::nameOf(Globals::Difficulty::Medium), "Medium");
    EXPECT_EQ(Globals::nameOf(Globals::State::FFTAnalysisTransition), "FFTAnalysisTransition");
    EXPECT_EQ(Globals::nameOf(Globals::State::endResults), "endResults");
    EXPECT_EQ(Globals::nameOf(Globals::menuTab::toRandom), "toRandom");
    EXPECT_EQ(Globals::nameOf(Globals::menuTab::main), "main");
    // No enumerator has the value 7, so nameOf falls back to the number as text.
    EXPECT_EQ(Globals::nameOf(static_cast<Globals::Difficulty>(7)), "7");
}

// The hop halves with each step of accuracy while the frame stays at 1024, so neighbouring frames
// overlap by 512, 768 and 896 samples.
TEST(GlobalsTables, HopsAndFrameLengthsPerAccuracy) {
    EXPECT_EQ(Globals::hopDistances[static_cast<int>(Globals::Accuracy::Basic)], 512);
    EXPECT_EQ(Globals::hopDistances[static_cast<int>(Globals::Accuracy::Standard)], 256);
    EXPECT_EQ(Globals::hopDistances[static_cast<int>(Globals::Accuracy::Detailed)], 128);
    for (int n : Globals::spectrumSampleSizes)
        EXPECT_EQ(n, 1024);
}
