/*
 * Checks clip storage, source playback and mixing by stepping time by hand and comparing samples
 * and states. Two kinds of progress matter: advance() moves the clock that ends or loops a
 * playback, while Mixer::render() moves a voice on by the frames it mixes. Sample values are
 * chosen so that a result shows which frame or source it came from.
 */
#include <vector>

#include "engine/Audio.h"
#include "engine/Mixer.h"
#include "support/EngineFixture.h"

using namespace engine;

using Audio = EngineFixture;

TEST_F(Audio, ClipReadsAndWritesWrapRoundItsEnd) {
    auto c = AudioClip::create("c", 4, 2, 8000); // 4 frames, stereo
    EXPECT_TRUE(c->isReady());
    EXPECT_FLOAT_EQ(c->length(), 0.0005f);
    std::vector<float> in = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(c->setData(in, 3)); // frame 3 then wraps to frame 0 and 1
    // Offsets count frames, not samples: the pair 1, 2 lands in frame 3 (samples 6 and 7), 3, 4 in
    // frame 0 and 5, 6 in frame 1. Frame 2 was not written and keeps its zeros.
    EXPECT_EQ(c->data(), (std::vector<float>{3, 4, 5, 6, 0, 0, 1, 2}));
    std::vector<float> out(4);
    ASSERT_TRUE(c->getData(out, 3));
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4}));
    // Wrapping applies to the length of a read, not to its start: with 4 frames the last valid
    // offset is 3.
    EXPECT_FALSE(c->getData(out, 4)) << "offset past the end";
    EXPECT_FALSE(c->setData(in, -1));
    EXPECT_THROW(AudioClip::create("bad", 10, 0, 44100), std::invalid_argument);
}

TEST_F(Audio, DeferredClipLoadsOnDemand) {
    int loads = 0;
    auto c = AudioClip::createDeferred("d", 3, 1, 100, [&](AudioClip& self) {
        ++loads;
        self.assign({0.1f, 0.2f, 0.3f}, 1, 100);
        return true;
    });
    EXPECT_EQ(c->loadState(), AudioClip::LoadState::Unloaded);
    EXPECT_EQ(c->samples(), 3);
    std::vector<float> out(3);
    // Reading does not trigger the load; it fails until loadAudioData() has run the callback.
    EXPECT_FALSE(c->getData(out, 0));
    EXPECT_TRUE(c->loadAudioData());
    EXPECT_TRUE(c->loadAudioData());
    EXPECT_EQ(loads, 1);
    ASSERT_TRUE(c->getData(out, 0));
    EXPECT_FLOAT_EQ(out[2], 0.3f);

    auto broken = AudioClip::createDeferred("b", 3, 1, 100, [](AudioClip&) { return false; });
    EXPECT_FALSE(broken->loadAudioData());
    EXPECT_EQ(broken->loadState(), AudioClip::LoadState::Failed);
}

TEST_F(Audio, PlayerStopsAtTheClipEndUnlessLooping) {
    auto o = make("player");
    auto& src = o->addComponent<AudioSource>();
    src.clip = AudioClip::create("half", 22050, 1, 44100); // 0.5 s
    src.play();
    EXPECT_TRUE(src.isPlaying());
    advance(0.25);
    EXPECT_NEAR(src.time(), 0.25f, 1e-3);
    advance(0.3);
    EXPECT_FALSE(src.isPlaying());

    src.loop = true;
    src.play();
    // Two full rounds of 0.5 s, then 0.2 s into the third.
    advance(1.2);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_NEAR(src.time(), 0.2f, 1e-3);

    src.clip = AudioClip::create("other", 44100, 1, 44100);
    EXPECT_FALSE(src.isPlaying()) << "changing the clip ends the old playback";

    src.playOneShot(AudioClip::create("shot", 4410, 1, 44100));
    EXPECT_TRUE(src.isPlaying());
    advance(0.2);
    EXPECT_FALSE(src.isPlaying());

    src.play();
    o->setActive(false);
    EXPECT_FALSE(src.isPlaying()) << "a hidden player is silent";
}

TEST_F(Audio, MixerRendersPlayingSourcesWithVolume) {
    auto o = make("player");
    auto& src = o->addComponent<AudioSource>();
    auto clip = AudioClip::create("dc", 100, 1, 100);
    std::vector<float> ones(100, 0.8f);
    clip->setData(ones, 0);
    src.clip = clip;
    src.volume = 0.5f;
    std::vector<float> out(20 * 2);
    Mixer::render(out.data(), 20, 2, 100);
    EXPECT_EQ(out, std::vector<float>(40, 0.f)) << "nothing plays yet";
    src.play();
    Mixer::render(out.data(), 20, 2, 100);
    // 0.8 * 0.5 = 0.4, with the mono sample copied to both channels. Halving a float is exact
    // here, so plain equality holds.
    EXPECT_EQ(out, std::vector<float>(40, 0.4f));
    // A second, loud source is clamped.
    auto& loud = make("loud")->addComponent<AudioSource>();
    loud.clip = clip;
    loud.volume = 1.f;
    loud.play();
    // The sum is 0.8 * 0.5 + 0.8 * 1 = 1.2, which is cut to 1.
    Mixer::render(out.data(), 20, 2, 100);
    EXPECT_FLOAT_EQ(out[0], 1.f);
}

// A look ahead leaves the voices where they were and extends from where it got to; a catch-up
// brings them up to what the device played of it, without a voice that began after it was
// mixed; a new voice changes the key that tells a look ahead is stale.
TEST_F(Audio, MixerLooksAheadAndCatchesUp) {
    auto clip = AudioClip::create("ramp", 100, 1, 100);
    std::vector<float> ramp(100);
    // Each sample encodes its own index, and the clip's rate equals the mixing rate, so an output
    // of 0.10 means clip frame 10.
    for (int i = 0; i < 100; ++i)
        ramp[i] = i / 100.f;
    clip->setData(ramp, 0);
    auto& src = make("player")->addComponent<AudioSource>();
    src.clip = clip;
    src.play();
    std::vector<float> out(20), ahead(30);
    Mixer::render(out.data(), 10, 1, 100);
    const std::uint64_t key = Mixer::voicesKey();
    Mixer::preview(ahead.data(), 30, 1, 100);
    // The render used up frames 0 to 9, so the look ahead covers 10 to 39 and its extension begins
    // at 40.
    EXPECT_FLOAT_EQ(ahead[0], 0.10f);
    EXPECT_FLOAT_EQ(ahead[29], 0.39f);
    Mixer::extendPreview(ahead.data(), 5, 1, 100);
    EXPECT_FLOAT_EQ(ahead[0], 0.40f);
    EXPECT_EQ(Mixer::voicesKey(), key);
    const double mixedAt = Engine::get().timeExact();
    advance(0.25);
    auto& later = make("later")->addComponent<AudioSource>();
    later.clip = clip;
    later.play();
    EXPECT_NE(Mixer::voicesKey(), key);
    // The device played 20 frames of the look ahead: the voice moves on by as many.
    Mixer::catchUp(out.data(), 20, 1, 100, mixedAt);
    EXPECT_FLOAT_EQ(out[0], 0.10f) << "the later voice is left out";
    Mixer::render(out.data(), 10, 1, 100);
    EXPECT_FLOAT_EQ(out[0], 0.30f) << "the first voice goes on from the look ahead";
    // The later voice's sample 0 is silent, so it first shows here, as 0.01. Had the catch-up
    // moved it by 20 frames too, 0.21 would be added instead.
    EXPECT_FLOAT_EQ(out[1], 0.31f + 0.01f) << "the later voice starts";
}
