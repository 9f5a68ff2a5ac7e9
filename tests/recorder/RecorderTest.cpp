// One recording slot: recording, auto-stop, playback, take-over, colours, hiding.
#include <gtest/gtest.h>

#include "audio/AudioRecorder.h"
#include "engine/Microphone.h"
#include "scene/RoundLayout.h"
#include "support/RoundFixture.h"

namespace {

using namespace testsound;

// Runs two recording slots, a and b, against a fed microphone and a clock that moves when
// advance() is called. The tests press the record button or call the slot's methods, then read the
// slot's own fields and the state the slots share in Globals: the list of recordings, the
// recording flag and the slot that plays. Takes made with the record button enter the round's
// list, while the popup's recordCat() and playCat() leave it alone.
class Recorder : public RoundFixture {
  protected:
    Recorder() {
        holder = make("Slots");
        a = &buildRecorderSlot("SlotA", holder.get(), true);
        b = &buildRecorderSlot("SlotB", holder.get(), true);
        // The new slots go through one frame before a test presses anything.
        engine->frames(1);
    }
    std::shared_ptr<engine::GameObject> holder;
    // Plain pointers into the tree under holder. They keep no slot alive and must not be used once
    // its object is destroyed.
    AudioRecorder* a = nullptr;
    AudioRecorder* b = nullptr;

    // Presses the slot's record button, as the player does.
    void record(AudioRecorder& slot) {
        auto* button = recordButton(slot);
        // A failed ASSERT leaves this helper but not the test that called it, which runs on.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->onClick) << "the slot wired its button";
        ASSERT_TRUE(engine::ui::press(*button));
    }
    // Finds the button by its operation and not by its object's name. A slot without one gives
    // nullptr, which record() reports as a failed assertion.
    static engine::Button* recordButton(AudioRecorder& slot) {
        for (auto* b : slot.gameObject().getComponentsInChildren<engine::Button>(true))
            if (b->operation == "record") return b;
        return nullptr;
    }

    // Records samples into a slot, stopping by hand after they have been captured.
    void recordInto(AudioRecorder& slot, const std::vector<float>& samples) {
        mic->feed(samples);
        record(slot);
        ASSERT_TRUE(slot.isRecording);
        // Runs 0.2 s past the end of the samples, so that all of them are captured before the
        // second press: a sound of 0.8 s is given 1.0 s.
        advance(double(samples.size()) / kRate + 0.2);
        record(slot);
        ASSERT_FALSE(slot.isRecording);
    }
    static int played(const engine::Ref<engine::Animation>& anim, const char* clip) {
        return anim->timesPlayed(clip);
    }
};

TEST_F(Recorder, FirstRecordingAnimatesRegistersAndPlaysBackSecondOnlyReplaces) {
    const auto sound = siren(0.8);
    recordInto(*a, sound);
    EXPECT_FALSE(Globals::isRecording);
    ASSERT_EQ(Globals::recordingList.size(), 1u);
    EXPECT_EQ(Globals::recordingList[0].get(), a);
    // Reads false after a take in the round but true after one in the popup, which plays no arrow
    // animation either.
    EXPECT_FALSE(a->changed);
    EXPECT_EQ(played(a->buttonAnimator, "enterRightArrowAnimation"), 1);
    EXPECT_EQ(played(a->recordButtonAnimator, "MoveLeftMicrophone"), 1);
    EXPECT_EQ(played(a->playButtonAnimator, "MoveLeftPlay"), 1);
    // Trimmed: the sound with a margin of 0.1 s before it, far shorter than the 10 s capture.
    ASSERT_TRUE(a->soundRecorded);
    EXPECT_EQ(a->soundRecorded->name, "TempClip");
    // kRate / 5 is 0.2 s of samples, so the clip may be up to 0.2 s and a few samples longer than
    // the sound. That leaves room for the margin and is far below an untrimmed capture.
    EXPECT_LT(a->soundRecorded->samples(), int(sound.size()) + kRate / 5 + 10);
    EXPECT_TRUE(a->isPlaying);
    EXPECT_TRUE(a->audioSource->isPlaying());
    EXPECT_EQ(Globals::playingAudioRecorder.get(), a);
    EXPECT_EQ(Globals::audioSource.get(), a->audioSource.get());
    // Kept to show that the second take puts another clip into the slot instead of refilling this
    // one.
    const auto firstTake = a->soundRecorded;

    recordInto(*a, cuckoo(0.5));
    EXPECT_NE(a->soundRecorded, firstTake);
    EXPECT_EQ(Globals::recordingList.size(), 1u);
    EXPECT_EQ(played(a->buttonAnimator, "enterRightArrowAnimation"), 1);
    EXPECT_TRUE(a->isPlaying);
}

TEST_F(Recorder, UnstoppedRecordingEndsAfterTimeSecondsTrimmedAndPlayedBack) {
    mic->feed(siren(0.5));
    record(*a);
    // 9.9 s lies just before the limit of ten seconds and the 0.2 s below lead to 10.1 s, just
    // after it, so the stop is pinned down from both sides.
    advance(9.9);
    EXPECT_TRUE(a->isRecording);
    EXPECT_GT(a->recordingTimer, 9.8f);
    advance(0.2);
    EXPECT_FALSE(a->isRecording);
    EXPECT_FALSE(Globals::isRecording);
    EXPECT_EQ(a->soundRecorded->name, "TempClip");
    EXPECT_EQ(Globals::recordingList.size(), 1u);
    EXPECT_TRUE(a->isPlaying);
}

TEST_F(Recorder, GuardFlagsRefuseRecording) {
    // One flag is raised at a time, which shows that either of them is enough to refuse the press.
    for (bool* flag : {&Globals::globalMutexTransition, &Globals::globalMutexPlayer}) {
        *flag = true;
        record(*a);
        EXPECT_FALSE(a->isRecording);
        EXPECT_FALSE(Globals::isRecording);
        *flag = false;
    }
    // With both flags down the same press works, so the refusals above came from the flags and not
    // from the button.
    record(*a);
    EXPECT_TRUE(a->isRecording);
    EXPECT_FALSE(Globals::globalMutexPlayer) << "held only for the call";
}

TEST_F(Recorder, RecordingStopsTheOriginalAndOtherSlotsFirst) {
    recordInto(*b, siren(0.5));
    // The end of a take starts its playback, so b is already sounding without a call to play().
    ASSERT_TRUE(b->audioSource->isPlaying());
    originalPlayer->playOneShot(clip("Original", cuckoo(1.0)));
    record(*a);
    EXPECT_TRUE(a->isRecording);
    EXPECT_FALSE(b->audioSource->isPlaying());
    EXPECT_FALSE(originalPlayer->isPlaying());
}

TEST_F(Recorder, StopPressIgnoredWhileTheOriginalPlays) {
    record(*a);
    originalPlayer->playOneShot(clip("Original", cuckoo(1.0)));
    record(*a);
    EXPECT_TRUE(a->isRecording) << "the capture goes on";
    // The original lasts 1.0 s, so after 1.1 s it is over and the same press is accepted.
    advance(1.1);
    record(*a);
    EXPECT_FALSE(a->isRecording);
}

TEST_F(Recorder, PlayTogglesAndColoursFollowTheState) {
    // The colours come in pairs, 0 and 1 for the microphone, 2 and 3 for the play button. An idle
    // play button has background 2 and logo 3, and the two change places while it plays. The
    // microphone's background goes from 0 to 1 while it records and back to 0 afterwards.
    const auto& c = a->colorList;
    a->play(); // no sound: only the colours
    EXPECT_FALSE(a->isPlaying);
    EXPECT_EQ(a->greenBackground->color, c[2]);
    EXPECT_EQ(a->greenLogo->color, c[3]);

    record(*a);
    EXPECT_EQ(a->micBackground->color, c[1]);
    EXPECT_EQ(a->micLogo->color, c[0]);
    a->play();
    EXPECT_FALSE(a->isPlaying) << "no playback while recording";
    advance(0.3);
    record(*a);
    EXPECT_EQ(a->micBackground->color, c[0]);
    // The stop press has started the playback by itself, which is why the next play() is a stop
    // and not a start.
    EXPECT_TRUE(a->isPlaying);
    EXPECT_EQ(a->greenBackground->color, c[3]);
    EXPECT_EQ(a->greenLogo->color, c[2]);

    a->play(); // a second press stops it
    EXPECT_FALSE(a->isPlaying);
    EXPECT_FALSE(a->audioSource->isPlaying());

    a->play();
    ASSERT_TRUE(a->isPlaying);
    advance(a->soundRecorded->length() + 0.1); // the end of the sound
    EXPECT_FALSE(a->isPlaying);
    EXPECT_EQ(a->greenBackground->color, c[2]);
}

TEST_F(Recorder, AnotherSlotTakesTheRoundPlaybackOver) {
    // The clips are set directly, without a recording. At 2.0 s they outlast the whole test, so a
    // sound that stops was stopped by a call and did not run out.
    a->soundRecorded = clip("A", siren(2.0));
    b->soundRecorded = clip("B", cuckoo(2.0));
    a->play();
    advance(0.1);
    b->play();
    advance(0.1);
    EXPECT_FALSE(a->isPlaying) << "its wait ended";
    EXPECT_EQ(a->greenBackground->color, a->colorList[2]);
    EXPECT_TRUE(a->audioSource->isPlaying()) << "its sound plays on";
    EXPECT_TRUE(b->isPlaying);
    // The slot's isPlaying is already false here, yet the press silences its sound. The choice
    // between start and stop therefore cannot rest on isPlaying alone.
    a->play();
    EXPECT_FALSE(a->audioSource->isPlaying());
}

TEST_F(Recorder, HidingWhileRecordingEndsTheCaptureUntrimmedAndUncounted) {
    mic->feed(siren(0.5));
    record(*a);
    advance(0.7);
    a->gameObject().setActive(false);
    EXPECT_FALSE(a->isRecording);
    EXPECT_FALSE(Globals::isRecording);
    EXPECT_FALSE(engine::Microphone::IsRecording(""));
    EXPECT_TRUE(Globals::recordingList.empty());
    ASSERT_TRUE(a->soundRecorded);
    // Just 0.7 s have passed, but the clip has the full ten seconds: the capture is sized for its
    // limit from the start, and trimming is what would have replaced it with a shorter one.
    EXPECT_EQ(a->soundRecorded->samples(), 10 * kRate) << "the whole untrimmed capture";
    // Together with the 0.7 s above this makes 11.2 s, past the moment at which the auto-stop was
    // due.
    advance(10.5);
    EXPECT_FALSE(a->isPlaying) << "the auto-stop ended with the object";
    EXPECT_TRUE(Globals::recordingList.empty());
}

TEST_F(Recorder, DestroyingWhilePlayingOrRecordingLeavesNothingSet) {
    a->soundRecorded = clip("A", siren(2.0));
    a->play();
    record(*b);
    b->gameObject().destroy();
    EXPECT_FALSE(Globals::isRecording);
    a->gameObject().destroy();
    // Both pointers must be taken as stale from here on, so the last check reads Globals and not
    // the slots.
    advance(0.1);
    EXPECT_FALSE(Globals::playingAudioRecorder) << "the reference reads as absent";
}

TEST_F(Recorder, WithoutMicrophoneTheSlotHoldsTheSilentClip) {
    mic->setAvailable(false);
    record(*a);
    advance(0.2);
    record(*a);
    // The slot gets the shared silent clip in place of a null one. It also counts as a recording,
    // because a turn without any cannot be ended, as the guard tests of the round show.
    EXPECT_EQ(a->soundRecorded, Globals::emptySound);
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "Trimming a Null Audio Clip"));
    EXPECT_EQ(Globals::recordingList.size(), 1u) << "the turn goes on";
}

TEST_F(Recorder, CatalogVariantsUseTheActiveRecorderAndNeverTheRound) {
    // The limit belongs to the slot: with 3 here, both the length of the capture and its auto-stop
    // follow.
    a->time = 3;
    mic->feed(siren(0.5));
    a->recordCat();
    EXPECT_TRUE(Globals::isRecording);
    // The slot holds the capture while it still runs. The trimmed TempClip takes its place when
    // the recording ends.
    ASSERT_TRUE(a->soundRecorded);
    EXPECT_EQ(a->soundRecorded->samples(), 3 * kRate) << "a capture of `time` seconds";
    advance(3.1); // the auto-stop
    EXPECT_FALSE(a->isRecording);
    EXPECT_EQ(a->soundRecorded->name, "TempClip");
    EXPECT_TRUE(Globals::recordingList.empty());
    EXPECT_TRUE(a->changed);
    EXPECT_EQ(played(a->buttonAnimator, "enterRightArrowAnimation"), 0);

    // A popup take plays back when it ends. Without this stop the playCat() below would count as
    // the second press and end the playback.
    a->StopPlaying();
    a->playCat();
    EXPECT_EQ(Globals::activeAudioRecorder.get(), a);
    EXPECT_TRUE(a->isPlaying);
    a->playCat();
    EXPECT_FALSE(a->isPlaying);
    EXPECT_FALSE(a->audioSource->isPlaying());
}

TEST_F(Recorder, CatalogPlaybackEndsWithItsSoundAndKeepsTheSlotActive) {
    a->soundRecorded = clip("A", siren(0.5));
    a->playCat();
    // 0.3 s is inside the sound of 0.5 s, and the 0.4 s further down lead to 0.7 s, past its end.
    advance(0.3);
    EXPECT_TRUE(a->isPlaying);
    EXPECT_EQ(a->greenBackground->color, a->colorList[3]);
    advance(0.4); // past the end of the sound
    EXPECT_FALSE(a->audioSource->isPlaying());
    EXPECT_FALSE(a->isPlaying);
    EXPECT_EQ(a->greenBackground->color, a->colorList[2]);
    EXPECT_EQ(a->greenLogo->color, a->colorList[3]);
    EXPECT_EQ(Globals::activeAudioRecorder.get(), a) << "the popup still stops it by this";
    a->playCat(); // and it plays again from the start
    EXPECT_TRUE(a->isPlaying);
    EXPECT_TRUE(a->audioSource->isPlaying());
}

TEST_F(Recorder, RecordingInThePopupStopsItsOwnPlaybackAndTheTakeIsPlayedBack) {
    a->soundRecorded = clip("Old", cuckoo(2.0));
    a->playCat();
    // The old clip has 1.8 s left at this point, so the silence checked below is the work of
    // recordCat().
    advance(0.2);
    mic->feed(siren(0.5));
    a->recordCat();
    EXPECT_TRUE(a->isRecording);
    EXPECT_FALSE(a->audioSource->isPlaying()) << "nothing plays into the capture";
    EXPECT_FALSE(a->isPlaying);
    advance(0.7);
    a->recordCat();
    EXPECT_FALSE(a->isRecording);
    ASSERT_TRUE(a->soundRecorded);
    EXPECT_EQ(a->soundRecorded->name, "TempClip");
    EXPECT_TRUE(a->isPlaying) << "the new take plays back";
    EXPECT_TRUE(a->audioSource->isPlaying());
    // The source must have been given the new take. Starting it with the clip it had before would
    // play the old sound again.
    EXPECT_EQ(a->audioSource->clip, a->soundRecorded);
}

// The page went out of sight mid-take: the take ends there, kept as when its time is up, in
// the round and in the sound popup alike; the timer that would have ended it is gone.
TEST_F(Recorder, TimeUpEndsTheTakeAsItsTimerWouldHave) {
    mic->feed(siren(0.5));
    record(*a);
    advance(0.7);
    a->timeUp();
    EXPECT_FALSE(a->isRecording);
    EXPECT_FALSE(Globals::isRecording);
    EXPECT_FALSE(engine::Microphone::IsRecording(""));
    ASSERT_TRUE(a->soundRecorded);
    EXPECT_EQ(a->soundRecorded->name, "TempClip");
    // The fed sound lasts 0.5 s, so a trimmed clip stays under one second, while the untrimmed
    // capture would have ten.
    EXPECT_LT(a->soundRecorded->samples(), kRate) << "trimmed, as at the end of its time";
    ASSERT_EQ(Globals::recordingList.size(), 1u) << "counted as the turn's recording";
    EXPECT_TRUE(a->isPlaying);

    b->time = 3;
    mic->feed(siren(0.5));
    b->recordCat();
    advance(0.7);
    b->timeUp();
    EXPECT_FALSE(b->isRecording);
    ASSERT_TRUE(b->soundRecorded);
    EXPECT_EQ(b->soundRecorded->name, "TempClip");
    EXPECT_LT(b->soundRecorded->samples(), kRate);
    EXPECT_EQ(Globals::recordingList.size(), 1u) << "a popup take is never the round's";
    EXPECT_TRUE(b->isPlaying);
    b->StopPlaying();
    mic->feed(cuckoo(0.5));
    b->recordCat(); // a new take, which the first take's timer must not end
    // The first popup take began 0.7 s before this one with a limit of 3 s, so a timer left over
    // from it would fire 2.3 s into the new take. 2.5 s is past that moment and still short of the
    // new take's own 3 s.
    advance(2.5);
    EXPECT_TRUE(b->isRecording);
    b->timeUp();
    a->timeUp(); // nothing to end
    EXPECT_FALSE(b->isRecording);
    EXPECT_EQ(Globals::recordingList.size(), 1u);
}

TEST_F(Recorder, PlayEditSoundsStopsWhatPlaysAnywhereBeforeItPlaysAgain) {
    a->soundRecorded = clip("A", siren(2.0));
    b->soundRecorded = clip("B", cuckoo(2.0));
    a->playEditSounds();
    EXPECT_TRUE(a->isPlaying);
    EXPECT_EQ(Globals::audioSource.get(), a->audioSource.get());
    EXPECT_EQ(Globals::playingAudioRecorder.get(), a);
    a->playEditSounds(); // a second press stops it
    EXPECT_FALSE(a->isPlaying);
    EXPECT_FALSE(a->audioSource->isPlaying());

    // While the original sound plays, a press only stops it and the last slot that played.
    b->play();
    originalPlayer->playOneShot(clip("Original", cuckoo(1.0)));
    a->playEditSounds();
    EXPECT_FALSE(originalPlayer->isPlaying());
    EXPECT_FALSE(b->audioSource->isPlaying());
    EXPECT_FALSE(a->isPlaying);
    EXPECT_FALSE(a->audioSource->isPlaying());
    // The press before this one was used up by stopping the other sounds, so a slot needs a second
    // press to be heard.
    a->playEditSounds(); // now it plays
    EXPECT_TRUE(a->isPlaying);

    // A slot that records plays nothing.
    a->playEditSounds();
    record(*b);
    b->playEditSounds();
    EXPECT_FALSE(b->audioSource->isPlaying());
    EXPECT_TRUE(b->isRecording);
}

TEST_F(Recorder, SlotButtonsCallTheirOwnSlotInEveryCopy) {
    auto copy = engine::GameObject::instantiate(a->gameObject(), holder.get());
    auto* copied = copy->getComponent<AudioRecorder>();
    ASSERT_NE(copied, a);
    // References inside the slot must lead into the copy. If they still led to the first slot, the
    // two would share one audio source.
    EXPECT_EQ(copied->audioSource.get(), copy->getComponent<engine::AudioSource>());
    engine->frames(1);
    auto* button = copy->find("recordButton")->getComponent<engine::Button>();
    ASSERT_TRUE(engine::ui::press(*button));
    EXPECT_TRUE(copied->isRecording);
    // A click handler carried over with its old target would have started the recording here
    // instead of in the copy.
    EXPECT_FALSE(a->isRecording);
}

TEST(RecorderSignals, LoudnessAndPeakFrequency) {
    AudioRecorder r;
    EXPECT_FLOAT_EQ(r.calculateAmp(std::vector<float>(64, 0.0f)), -40.0f);
    EXPECT_NEAR(r.calculateAmp(std::vector<float>(64, 0.1f)), 40.0f, 1e-3f); // 20 log10(100)
    // A spectrum as weak as this counts as having no peak and gives 0.
    EXPECT_FLOAT_EQ(r.calculateFrec(std::vector<float>(16, 0.0005f)), 0.0f);
    // A peak at bin 4 of 16 with equal neighbours: 4 * (44100 / 2) / 16.
    std::vector<float> spectrum(16, 0.0f);
    // Equal neighbours pull the peak to neither side, so it stays exactly on its bin: 4 * 22050 /
    // 16 = 5512.5.
    spectrum[3] = spectrum[5] = 0.5f;
    spectrum[4] = 1.0f;
    EXPECT_FLOAT_EQ(r.calculateFrec(spectrum), 4.0f * 22050.0f / 16.0f);
    // Each value is divided by the sum, here 4, which gives 1/4 and 3/4.
    const auto shares = r.normalize({1, 3});
    EXPECT_FLOAT_EQ(shares[0], 0.25f);
    EXPECT_FLOAT_EQ(shares[1], 0.75f);
}

} // namespace
