/*
 * Drives microphone capture with scripted or pushed samples and checks how far the clip is filled
 * after each frame. Start() hands out a clip of full length at once, and later frames copy samples
 * from the source into it while GetPosition() tells how many have arrived. A scripted source
 * follows the stepped clock and turns silent when its queue is empty; a ring buffer source follows
 * what its device pushed, whatever the clock says.
 */
#include <vector>

#include "engine/Microphone.h"
#include "support/EngineFixture.h"

using namespace engine;

using Mic = EngineFixture;

TEST_F(Mic, CaptureFillsAFullLengthClipAsTimePasses) {
    // 80 samples at 100 Hz last 0.8 s, less than the clip's 1 s, so the capture outlives the
    // queue.
    mic->feed(std::vector<float>(80, 0.5f));
    auto clip = Microphone::Start("", false, 1, 100);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples(), 100) << "full length from the start";
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(mic->openedFrequency(), 100);
    EXPECT_TRUE(Microphone::IsRecording(""));
    advance(0.5);
    EXPECT_EQ(Microphone::GetPosition(""), 50);
    EXPECT_NEAR(Microphone::currentLevel(), 0.5f, 1e-4) << "level of the last frame's samples";
    std::vector<float> got(100);
    clip->getData(got, 0);
    EXPECT_FLOAT_EQ(got[49], 0.5f);
    EXPECT_FLOAT_EQ(got[50], 0.f) << "not yet captured";
    // 1.1 s have now passed in all, beyond the 1 s that the clip holds.
    advance(0.6);
    EXPECT_FALSE(Microphone::IsRecording("")) << "a full clip ends a capture that does not loop";
    clip->getData(got, 0);
    EXPECT_FLOAT_EQ(got[79], 0.5f);
    EXPECT_FLOAT_EQ(got[80], 0.f) << "queued samples are used up, then silence";
    EXPECT_EQ(mic->queued(), 0u);
}

TEST_F(Mic, EndStopsWritingAndKeepsTheClip) {
    mic->feed(std::vector<float>(100, 0.25f));
    auto clip = Microphone::Start("", false, 1, 100);
    advance(0.2);
    Microphone::End("");
    EXPECT_FALSE(mic->isOpen());
    advance(0.5);
    std::vector<float> got(100);
    clip->getData(got, 0);
    EXPECT_FLOAT_EQ(got[19], 0.25f);
    // 0.2 s at 100 Hz wrote samples 0 to 19. The queue held 100, so the zero from sample 20 on
    // comes from End() and not from a lack of input.
    EXPECT_FLOAT_EQ(got[20], 0.f);
}

TEST_F(Mic, PreferredDeviceIsUsedWhilePresent) {
    auto two = std::make_shared<ScriptedMicrophone>(std::vector<std::string>{"A", "B"});
    Microphone::setSource(two);
    Microphone::setPreferredDevice("B");
    ASSERT_NE(Microphone::Start("", false, 1, 100), nullptr);
    EXPECT_TRUE(Microphone::IsRecording("B"));
    EXPECT_FALSE(Microphone::IsRecording("A"));
    // A preference that matches no listed device is not an error: the next Start() takes A, the
    // first in the list.
    Microphone::setPreferredDevice("gone");
    ASSERT_NE(Microphone::Start("", false, 1, 100), nullptr);
    EXPECT_TRUE(Microphone::IsRecording("A")) << "falls back to the default device";
    Microphone::setPreferredDevice("");
}

TEST_F(Mic, NoDeviceGivesNoClip) {
    mic->setAvailable(false);
    EXPECT_EQ(Microphone::Start("", false, 10, 44100), nullptr);
    EXPECT_FALSE(Microphone::IsRecording(""));
    // Having no source at all must behave like a source whose device is missing: a null clip, not
    // a crash.
    Microphone::setSource(nullptr);
    EXPECT_EQ(Microphone::Start("", false, 10, 44100), nullptr);
    EXPECT_TRUE(Microphone::devices().empty());
}

TEST_F(Mic, RingBufferKeepsOrderAcrossWrapAndDropsOverflow) {
    bool opened = false;
    RingBufferCaptureSource ring({[] { return std::vector<std::string>{"dev"}; },
                                  [&](const std::string&, int) { return opened = true; }, [] {}},
                                 16);
    ASSERT_TRUE(ring.open("", 44100));
    EXPECT_TRUE(opened);
    std::vector<float> a(10), out(16);
    for (int i = 0; i < 10; ++i)
        a[std::size_t(i)] = float(i);
    EXPECT_EQ(ring.push(a.data(), 10), 10u);
    EXPECT_EQ(ring.read(out.data(), 6), 6u);
    // Six of the first ten were read, so 4 are held and there is room for 12. Writing goes on from
    // place 10 and passes the end at 16.
    EXPECT_EQ(ring.push(a.data(), 10), 10u); // wraps round the end
    EXPECT_EQ(ring.push(a.data(), 10), 2u);  // only 2 free places left
    EXPECT_EQ(ring.read(out.data(), 16), 16u);
    // The buffer holds 6 to 9 from the first push, then 0 to 9 from the second, then 0 and 1, the
    // part of the third that fitted. What did not fit is dropped; older samples are not
    // overwritten.
    EXPECT_EQ(out[0], 6.f);
    EXPECT_EQ(out[3], 9.f);
    EXPECT_EQ(out[4], 0.f);
    EXPECT_EQ(out[15], 1.f);
}

TEST_F(Mic, LiveSourceIsDrainedEvenWhenTheClockIsBehind) {
    auto live = std::make_shared<RingBufferCaptureSource>(
        RingBufferCaptureSource::Hooks{[] { return std::vector<std::string>{"dev"}; },
                                       [](const std::string&, int) { return true; }, [] {}});
    Microphone::setSource(live);
    auto clip = Microphone::Start("", false, 1, 1000);
    ASSERT_NE(clip, nullptr);
    std::vector<float> burst(300, 0.75f); // 0.3 s delivered during one short frame
    live->push(burst.data(), burst.size());
    engine->frame(0.01f);
    // The clock alone would allow 0.01 s * 1000 Hz = 10 samples, but all 300 that wait are taken,
    // so no backlog builds up behind a slow frame.
    EXPECT_EQ(Microphone::GetPosition(""), 300);
    engine->frame(0.01f); // nothing more arrived: the position waits for the device
    EXPECT_EQ(Microphone::GetPosition(""), 300);
}
