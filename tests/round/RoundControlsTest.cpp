// The round's controls: the original sound on the recording and results screens, the step to
// the next sound, the tutorial overlay and the leave-confirmation.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "audio/AudioRecorder.h"
#include "effects/UIAnimationManager.h"
#include "round/MainGameLoop.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "support/RoundFixture.h"

namespace {

using State = Globals::State;
using namespace testsound;

// Drives a round of two players and two sounds through its buttons, named by their operation. Each
// test starts at Ann's recording screen with nothing played yet, and turns are carried on with
// playTurn() and untilState().
class RoundControls : public RoundFixture {
  protected:
    // A failed assertion in SetUp() keeps the test body from running, so the tests can count on
    // being in PlayerInput.
    void SetUp() override {
        addPlayers({"Ann", "Bob"});
        makeQuiz({siren(1.0), cuckoo(1.0)});
        startRound();
        ASSERT_TRUE(untilState(State::PlayerInput));
    }
    bool untilState(State s) {
        return runUntil([s] { return Globals::currentState == s; });
    }
    bool originalPlaying() const { return originalPlayer->isPlaying(); }
    // The slot changes with the turn, so the button has to be fetched again for another player.
    // The result is null when there is no slot or the slot has no record animator.
    UIAnimationManager* recordButton() {
        auto* slot = currentSlot();
        return slot && slot->recordButtonAnimator
                   ? slot->recordButtonAnimator->gameObject().getComponent<UIAnimationManager>()
                   : nullptr;
    }
    // A panel counts as shown only if its parents are active too; its own flag alone would still
    // be set under a hidden screen. An empty reference counts as not shown.
    bool shown(const engine::Ref<engine::GameObject>& panel) const {
        return panel && panel->activeInHierarchy();
    }
};

TEST_F(RoundControls, PlayOriginalTogglesAndFirstPressRevealsTheRecordButton) {
    auto* button = recordButton();
    ASSERT_NE(button, nullptr);
    // startStart is the mark of the reveal here: unset until the original has been played once.
    EXPECT_FALSE(button->startStart);
    ASSERT_TRUE(press("playSound"));
    EXPECT_TRUE(originalPlaying());
    EXPECT_TRUE(button->startStart) << "the first press reveals the record button";
    EXPECT_FALSE(backgroundPlayer->isPlaying()) << "the menu music stops";
    ASSERT_TRUE(press("playSound"));
    EXPECT_FALSE(originalPlaying()) << "the second press stops it";
    // The sound plays to its end and is then over.
    ASSERT_TRUE(press("playSound"));
    // The sound lasts one second, so 1.2 seconds take it past its end without another press.
    advance(1.2);
    EXPECT_FALSE(originalPlaying());
}

TEST_F(RoundControls, TheRecordButtonAndTheTakesPlayButtonAppearOnlyOnceTheSoundWasHeard) {
    // Nobody imitates a sound they never heard: at the turn's start neither button shows.
    // The shown, usable button of that operation in the current player's slot.
    auto shownButton = [&](const char* op) -> engine::Component* {
        const AudioRecorder* slot = currentSlot();
        // Each control is followed up through its parents until the current slot is met, so a
        // button of the same operation elsewhere in the scene is not taken for this player's.
        for (const auto& c : engine::ui::findControls(scene()))
            for (auto* o = &c.control->gameObject(); o && slot; o = o->parent())
                if (o == &slot->gameObject() && c.name == op) return c.control;
        return nullptr;
    };
    ASSERT_TRUE(loop().gameLoopUI->activeInHierarchy());
    EXPECT_EQ(shownButton("record"), nullptr);
    EXPECT_EQ(shownButton("play"), nullptr);
    AudioRecorder* slot = currentSlot();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(slot->recordButtonAnimator && slot->playButtonAnimator);
    auto& recordObject = slot->recordButtonAnimator->gameObject();
    // The button is taken from the animator's own object, since the search above does not return
    // it while it is hidden.
    engine::Button* hidden = recordObject.getComponent<engine::Button>();
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(engine::ui::press(*hidden)) << "a press on the parked button does nothing";
    EXPECT_FALSE(Globals::isRecording);

    ASSERT_TRUE(press("playSound"));
    EXPECT_NE(shownButton("record"), nullptr) << "the first play brings the record button";
    EXPECT_EQ(shownButton("play"), nullptr) << "there is no take to play yet";
    // The place is noted after the reveal and compared again after the take, because recording
    // must not move the button. The bound on x catches a button that counts as shown while it is
    // still parked far to the side.
    const auto home = recordObject.position;
    EXPECT_LT(std::abs(home.x), 1000.f);

    // The microphone gets its samples before the recording starts, and the 0.7 seconds that follow
    // are enough for the 0.6 seconds of siren.
    mic->feed(siren(0.6));
    ASSERT_TRUE(press("record"));
    advance(0.7);
    ASSERT_TRUE(press("record"));
    EXPECT_NE(shownButton("play"), nullptr) << "the take can be played back";
    EXPECT_EQ(recordObject.position, home);

    // The next player's turn starts the same way, and the phone is handed over without the
    // last player's buttons: the screen under the next name offers nothing to record or play.
    ASSERT_TRUE(press("TransitionPlayer"));
    ASSERT_EQ(Globals::currentState, State::PlayerTransition);
    // Collects the paths of offending buttons, so that a failure names them.
    std::set<std::string> shownInHandOver;
    // A button elsewhere in the scene does not matter here; only those with the recording screen
    // among their parents do.
    auto onRecordingScreen = [&](const engine::GameObject* o) {
        for (; o; o = o->parent())
            if (o == loop().gameLoopUI.get()) return true;
        return false;
    };
    // The condition also does the watching: it looks at the controls each time it is checked, so a
    // button that shows only for a moment during the hand-over is still noted. Looking once at the
    // end would miss it.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& c : engine::ui::findControls(scene()))
            if ((c.name == "record" || c.name == "play") &&
                onRecordingScreen(&c.control->gameObject()))
                shownInHandOver.insert(c.path);
        return Globals::currentState == State::PlayerInput;
    }));
    EXPECT_EQ(shownInHandOver, std::set<std::string>{}) << "shown during the hand-over";
    EXPECT_EQ(shownButton("record"), nullptr);
    EXPECT_EQ(shownButton("play"), nullptr);
    ASSERT_TRUE(press("playSound"));
    EXPECT_NE(shownButton("record"), nullptr);
}

TEST_F(RoundControls, PlayOriginalStopsThePlaybackOfTheTakeAndPlaysNothingMore) {
    listen();
    // listen() leaves the original playing, and this press stops it. Silence is needed here so
    // that the later checks can tell whether a press started it again.
    ASSERT_TRUE(press("playSound"));
    ASSERT_FALSE(originalPlaying());
    mic->feed(siren(0.6));
    ASSERT_TRUE(press("record"));
    advance(0.4);
    // While the player records, no sound changes.
    ASSERT_TRUE(press("playSound"));
    EXPECT_FALSE(originalPlaying());
    EXPECT_TRUE(recordButton()->startStart);
    ASSERT_TRUE(press("record"));
    // Ending the recording starts the take at once, on the player that Globals::audioSource names.
    // That is not the original's player, so the next press has to stop a sound on another player.
    ASSERT_TRUE(Globals::audioSource && Globals::audioSource->isPlaying()) << "the take plays back";
    ASSERT_NE(Globals::audioSource.get(), originalPlayer);
    ASSERT_TRUE(press("playSound"));
    // The press is used up by stopping the take. Hearing the original again needs one more.
    EXPECT_FALSE(Globals::audioSource->isPlaying());
    EXPECT_FALSE(originalPlaying());
}

TEST_F(RoundControls, PlayOriginalOnTheResultsScreen) {
    // Both players have to take their turn, because the results follow only after the last one.
    playTurn(siren(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(1.0));
    ASSERT_TRUE(waitForResults());
    auto& quizSound = Globals::currentQuiz->questionList[0]->sound;
    const auto clipBefore = originalPlayer->clip;
    ASSERT_TRUE(press("playSoundScoreScreen"));
    ASSERT_TRUE(originalPlaying());
    EXPECT_EQ(originalPlayer->clip, clipBefore) << "a one-shot leaves the player's clip alone";
    ASSERT_TRUE(press("playSoundScoreScreen"));
    EXPECT_FALSE(originalPlaying());

    // A take playing back on another player is stopped, and nothing else starts.
    auto* take = loop().records[0]->audioSource.get();
    ASSERT_NE(take, nullptr);
    // Sets up by hand what the end of a recording does: the slot's player runs and
    // Globals::audioSource names it.
    take->clip = quizSound;
    take->play();
    Globals::audioSource = take;
    ASSERT_TRUE(press("playSoundScoreScreen"));
    EXPECT_FALSE(take->isPlaying());
    EXPECT_FALSE(originalPlaying());
}

TEST_F(RoundControls, ChangeQuestionOnTheLastSoundChangesNothing) {
    auto& quiz = *Globals::currentQuiz;
    // The quiz has two sounds, so the first call goes from index 0 to 1 and the second has nowhere
    // to go. The index in the quiz and the global question must stay in step both times.
    loop().changeQuestion();
    ASSERT_EQ(quiz.currentQuestion, 1);
    EXPECT_EQ(Globals::currentQuestion, quiz.questionList[1]);
    loop().changeQuestion();
    EXPECT_EQ(quiz.currentQuestion, 1);
    EXPECT_EQ(Globals::currentQuestion, quiz.questionList[1]);
}

TEST_F(RoundControls, TutorialComesBackOnEachRecordingScreenUntilTheFirstResults) {
    ASSERT_TRUE(shown(loop().gameLoopTutorialUI));
    // Closing the overlay counts for this screen only. What ends it for good is tutorialFinished,
    // which is set by the time the first results are shown.
    ASSERT_TRUE(press("turnOffTutorial"));
    EXPECT_FALSE(shown(loop().gameLoopTutorialUI));
    EXPECT_TRUE(shown(loop().gameLoopUI)) << "only the overlay goes";
    playTurn(siren(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    EXPECT_TRUE(shown(loop().gameLoopTutorialUI)) << "the next player sees it again";
    playTurn(siren(1.0));
    ASSERT_TRUE(waitForResults());
    EXPECT_TRUE(Globals::tutorialFinished);
    ASSERT_TRUE(press("changeState"));
    ASSERT_TRUE(untilState(State::PlayerInput));
    // This is the second sound's recording screen, where the overlay would have come back without
    // that flag.
    EXPECT_FALSE(shown(loop().gameLoopTutorialUI));
}

TEST_F(RoundControls, LeaveConfirmationGoesWithTheRecordingScreen) {
    ASSERT_TRUE(press("confirmExitToHome"));
    ASSERT_TRUE(shown(loop().confirmNoExitGameplay));
    // The turn is played with the question still open and unanswered, so it has to vanish through
    // the change of screen alone.
    playTurn(siren(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    EXPECT_FALSE(shown(loop().confirmNoExitGameplay)) << "the next player's turn starts without it";

    ASSERT_TRUE(press("confirmExitToHome"));
    playTurn(siren(1.0));
    // The state is already currentResults while the scores may still be worked out. The question
    // is therefore checked twice: right after the turn and again once the results are up.
    ASSERT_EQ(Globals::currentState, State::currentResults);
    EXPECT_FALSE(shown(loop().confirmNoExitGameplay));
    ASSERT_TRUE(waitForResults());
    EXPECT_FALSE(shown(loop().confirmNoExitGameplay)) << "never over the results";

    // On to the final ranking and a replay: the new round is not left by an old Yes.
    ASSERT_TRUE(press("changeState"));
    ASSERT_TRUE(untilState(State::PlayerInput));
    ASSERT_TRUE(press("confirmExitToHome"));
    // Goes home by another control than the question's own backToHome, so the open question gets
    // no answer and must be cleared by leaving.
    ASSERT_TRUE(pressHidden("backToHomeCat"));
    advance(1.0);
    EXPECT_EQ(Globals::currentState, State::Start);
    EXPECT_FALSE(shown(loop().confirmNoExitGameplay)) << "nor over the menu";
}

TEST_F(RoundControls, TheResultsPageLeadsHomeAfterAskingAndItsQuestionGoesWithIt) {
    playTurn(siren(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(1.0));
    ASSERT_TRUE(waitForResults());
    // Asked and declined: the results stay.
    ASSERT_TRUE(press("confirmExitToHome"));
    ASSERT_TRUE(shown(loop().confirmNoExitGameplay));
    // Declining closes only the question; the page under it is neither left nor rebuilt for the
    // player.
    ASSERT_TRUE(press("confirmNoExitToHome"));
    EXPECT_TRUE(shown(loop().currentResultsUI));
    // Asked and left unanswered: Continue takes the question away with the page.
    ASSERT_TRUE(press("confirmExitToHome"));
    // Continue is pressed while the question is open, so the press must both move on and clear it.
    ASSERT_TRUE(press("changeState"));
    ASSERT_TRUE(untilState(State::PlayerInput));
    EXPECT_FALSE(shown(loop().confirmNoExitGameplay)) << "the next sound starts without it";
    // The round is now at its second sound, the cuckoo, so the takes imitate that one.
    playTurn(cuckoo(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(cuckoo(1.0));
    ASSERT_TRUE(waitForResults());
    // Asked and confirmed: home.
    ASSERT_TRUE(press("confirmExitToHome"));
    ASSERT_TRUE(press("backToHome"));
    advance(1.0);
    EXPECT_EQ(Globals::currentState, State::Start);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::main);
    EXPECT_FALSE(shown(loop().currentResultsUI));
    EXPECT_FALSE(shown(loop().confirmNoExitGameplay));
}

} // namespace

namespace {
using namespace testsound;

// Records takes of a chosen loudness, one after another in the same turn, and reads the notice
// they leave. Two players are needed to see that the second one starts without it.
class QuietTakes : public RoundFixture {
  protected:
    void SetUp() override {
        addPlayers({"Ann", "Bob"});
        makeQuiz({siren(1.0)});
        startRound();
        ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    }
    // The slot's notice, when it is shown.
    std::string quietNotice() {
        AudioRecorder* slot = currentSlot();
        if (!slot) return "";
        auto* o = slot->gameObject().find("TooQuietText");
        if (!o || !o->activeInHierarchy()) return "";
        return o->getComponent<engine::Text>()->text;
    }
    // The original is played first, as the record button appears only after that. The wait is the
    // take's own length plus 0.2 seconds, so 0.8 seconds of samples get a full second and are
    // taken in before the second press.
    void take(const std::vector<float>& samples) {
        listen();
        mic->feed(samples);
        ASSERT_TRUE(press("record"));
        advance(static_cast<double>(samples.size()) / kRate + 0.2);
        ASSERT_TRUE(press("record"));
        ASSERT_FALSE(Globals::isRecording);
    }
};

TEST_F(QuietTakes, ATakeTooQuietToKeepIsSaidSoWhileThePlayerCanRecordAgain) {
    EXPECT_EQ(quietNotice(), "");
    // The level follows from the peak: 20 * log10(0.02) is about -34.
    take(siren(0.8, 0.02f)); // about -34 dBFS at its loudest: nothing is kept
    EXPECT_EQ(quietNotice(), "Too quiet \u2014 hold the microphone closer and try again");
    take(siren(0.8)); // a take that is kept
    EXPECT_EQ(quietNotice(), "") << "the louder take is kept";
    // A quiet take after a kept one must bring the notice back, so it depends on the latest take
    // and not on whether the turn already has one.
    take(siren(0.8, 0.02f));
    EXPECT_NE(quietNotice(), "");
    // The player goes on all the same; the next one starts without the notice.
    ASSERT_TRUE(press("TransitionPlayer"));
    ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    EXPECT_EQ(quietNotice(), "");
    // A peak of 0.3 is about -10 dBFS, far above the 0.02 of the takes that were dropped.
    take(siren(0.8, 0.3f));
    EXPECT_EQ(quietNotice(), "") << "a take that is heard says nothing";
}

} // namespace

namespace {

TEST_F(RoundControls, PlayingTheSoundDuringTheHandOverDoesNotLoseTheRecordButton) {
    playTurn(siren(0.6));
    ASSERT_EQ(Globals::currentState, State::PlayerTransition);
    // The flag is up while the hand-over runs. It makes sure the next press really falls into that
    // time.
    ASSERT_TRUE(Globals::globalMutexTransition);
    // The recording page is still under the leaving "Next player" card.
    ASSERT_TRUE(press("playSound"));
    EXPECT_FALSE(originalPlaying()) << "the turn is not Bob's yet";
    ASSERT_TRUE(untilState(State::PlayerInput));
    // The state and the flag are awaited separately, because the flag may still be up when
    // PlayerInput begins and a press would then start nothing.
    ASSERT_TRUE(runUntil([] { return !Globals::globalMutexTransition; }));
    ASSERT_TRUE(press("playSound"));
    EXPECT_TRUE(originalPlaying());
    // The first press of a turn reveals the record button. The press during the hand-over must not
    // use that up, or Bob would hear the sound and have no way to record.
    EXPECT_NE(engine::ui::findButton(scene(), "record"), nullptr);
}

} // namespace
