// The guard flags around the round: what a press does while another action runs, the ways
// out of a round, and a round that is left while its scores are still being computed.
#include <gtest/gtest.h>

#include "analysis/TurnScoring.h"
#include "audio/AudioRecorder.h"
#include "round/MainGameLoop.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "support/RoundFixture.h"

namespace {

using State = Globals::State;
using namespace testsound;

// Plays rounds for two players by pressing controls and moving time on, then checks the state of
// the game together with the guard flags in Globals. A round goes from the sound transition to the
// first player's input, through a player transition to the next player, and after the last turn to
// the results. The scores are computed in background tasks, so a round can be left while a
// comparison is still under way. Several tests rest on that overlap.
class RoundGuards : public RoundFixture {
  protected:
    void SetUp() override {
        addPlayers({"Ann", "Bob"});
        makeQuiz({siren(1.0), cuckoo(1.0)});
    }
    // Gives false when the state is not reached, so the result has to be asserted before a test
    // goes on.
    bool untilState(State s) {
        return runUntil([s] { return Globals::currentState == s; });
    }
    void TearDown() override {
        // Lifted before the fixture is taken down, also when a failed assertion ended the test
        // early. A hold left on would reach into the tests that follow.
        scoring::holdComparisonsForTest = false;
        RoundFixture::TearDown();
    }
    // True while at least one guard is up or a recording runs. Back in the menu it must be false,
    // because a flag left behind would refuse later presses.
    static bool anyFlag() {
        return Globals::globalMutex || Globals::globalMutexTransition ||
               Globals::globalMutexStart || Globals::globalMutexPlayer || Globals::isRecording;
    }
};

TEST_F(RoundGuards, RecordingIsRefusedDuringTransitionsAndBlocksTheDoneControl) {
    startRound();
    ASSERT_EQ(Globals::currentState, State::SoundTransition);
    EXPECT_TRUE(Globals::globalMutexTransition);
    // Checked first, since the next line reads the first slot through this list.
    ASSERT_TRUE(loop().records.size() == 2 && loop().records[0]);
    ASSERT_TRUE(pressHidden("record", &loop().records[0]->gameObject()));
    EXPECT_FALSE(Globals::isRecording) << "refused during the sound transition";

    ASSERT_TRUE(untilState(State::PlayerInput));
    EXPECT_FALSE(Globals::globalMutexTransition);
    listen();
    mic->feed(siren(0.5));
    ASSERT_TRUE(press("record"));
    advance(0.6);
    ASSERT_TRUE(press("TransitionPlayer"));
    EXPECT_EQ(Globals::currentState, State::PlayerInput) << "no state change while recording";
    ASSERT_TRUE(press("record"));
    // The same press that was ignored during the recording now ends the turn. The transition flag
    // stays up for the transition, while the other two are released as soon as the press is dealt
    // with.
    ASSERT_TRUE(press("TransitionPlayer"));
    EXPECT_EQ(Globals::currentState, State::PlayerTransition);
    EXPECT_TRUE(Globals::globalMutexTransition);
    EXPECT_FALSE(Globals::globalMutexPlayer);
    EXPECT_FALSE(Globals::globalMutex);
}

TEST_F(RoundGuards, DonePressWithoutRecordingIsIgnored) {
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    // The press itself succeeds, as the button is there and reacts. That it was refused shows in
    // the unchanged state.
    ASSERT_TRUE(press("TransitionPlayer"));
    EXPECT_EQ(Globals::currentState, State::PlayerInput);
    EXPECT_FALSE(anyFlag());
}

TEST_F(RoundGuards, SecondRecordingInTheSameQuestionIsCountedOnce) {
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(0.4));
    ASSERT_TRUE(untilState(State::PlayerInput));
    // Bob records twice: the round must not end before his turn is done.
    listen();
    mic->feed(cuckoo(0.4));
    ASSERT_TRUE(press("record"));
    advance(0.5);
    ASSERT_TRUE(press("record"));
    // One entry for Ann's slot and one for Bob's. A retake counted again would make 3 entries for
    // two players.
    EXPECT_EQ(Globals::recordingList.size(), 2u);
    playTurn(cuckoo(0.4));
    EXPECT_EQ(Globals::recordingList.size(), 2u);
    EXPECT_EQ(Globals::currentState, State::currentResults);
    EXPECT_TRUE(waitForResults());
}

TEST_F(RoundGuards, LeavingIsRefusedDuringATransitionAndPossibleAfterIt) {
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(0.4));
    ASSERT_EQ(Globals::currentState, State::PlayerTransition); // the transition to Bob
    ASSERT_TRUE(Globals::globalMutexTransition);
    ASSERT_TRUE(pressHidden("confirmExitToHome"));
    EXPECT_TRUE(loop().confirmNoExitGameplay->activeSelf());
    ASSERT_TRUE(press("backToHome"));
    EXPECT_FALSE(loop().confirmNoExitGameplay->activeSelf()) << "the confirmation goes";
    // The way home takes 0.62 s, so one second is enough to show an exit that had started in spite
    // of the refusal.
    advance(1.0);
    EXPECT_NE(Globals::currentState, State::Start) << "the round goes on";

    ASSERT_TRUE(untilState(State::PlayerInput));
    ASSERT_TRUE(press("confirmExitToHome"));
    ASSERT_TRUE(press("backToHome"));
    EXPECT_TRUE(Globals::globalMutex);
    EXPECT_TRUE(Globals::globalMutexTransition);
    // 0.5 s is short of the 0.62 s and the further 0.2 s lead to 0.7 s, so the change of state is
    // caught between the two checks.
    advance(0.5);
    EXPECT_EQ(Globals::currentState, State::PlayerInput) << "home after 0.62 s";
    advance(0.2);
    EXPECT_EQ(Globals::currentState, State::Start);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::main);
    for (auto* panel : {&loop().gameLoopUI, &loop().playerTransitionUI, &loop().soundTransitionUI,
                        &loop().currentResultsUI, &loop().finalResultsUI,
                        &loop().calculatingScoresUI, &loop().gameLoopTutorialUI})
        EXPECT_FALSE((*panel)->activeSelf()) << (*panel)->name;
    EXPECT_FALSE(anyFlag());
    EXPECT_TRUE(backgroundPlayer->isPlaying()) << "the menu's music is back";
}

TEST_F(RoundGuards, LeavingWhileRecordingEndsTheCapture) {
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    listen();
    ASSERT_TRUE(press("record"));
    ASSERT_TRUE(pressHidden("backToHomeCat"));
    advance(0.7);
    EXPECT_EQ(Globals::currentState, State::Start);
    // This covers the recording flag too, which would otherwise keep the next round from starting
    // a take.
    EXPECT_FALSE(anyFlag());
}

TEST_F(RoundGuards, LeavingDuringATransitionReleasesItsFlag) {
    // Both transitions are left within one test, so the second pass also shows that a new round
    // starts properly after an abandoned one.
    for (const State transition : {State::SoundTransition, State::PlayerTransition}) {
        SCOPED_TRACE(Globals::nameOf(transition));
        startRound();
        // The sound transition is there right after the start, but the player transition comes
        // only after Ann has finished a turn.
        if (transition == State::PlayerTransition) {
            ASSERT_TRUE(untilState(State::PlayerInput));
            playTurn(siren(0.4));
        }
        ASSERT_EQ(Globals::currentState, transition);
        ASSERT_TRUE(Globals::globalMutexTransition);
        // The final ranking's way home does not wait for a transition.
        ASSERT_TRUE(pressHidden("backToHomeCat"));
        // Well beyond the 0.62 s of the way home, so that a transition still waiting in the
        // background would have time to resume and open its panel over the menu.
        advance(3.0);
        EXPECT_EQ(Globals::currentState, State::Start) << "the transition never resumed";
        EXPECT_FALSE(loop().playerTransitionUI->activeSelf());
        EXPECT_FALSE(loop().gameLoopUI->activeSelf());
        EXPECT_FALSE(anyFlag());
    }
}

TEST_F(RoundGuards, ReplayAndNewGameFromTheFinalRanking) {
    // With one player and one question a single turn completes the game, and the next change of
    // state leads to the final ranking. The count in totalQuestions is kept apart from the list,
    // so it is cut as well.
    Globals::playerList.resize(1);
    Globals::currentQuiz->questionList.resize(1);
    Globals::currentQuiz->totalQuestions = 1;
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(0.5));
    ASSERT_TRUE(waitForResults());
    ASSERT_TRUE(press("changeState"));
    ASSERT_EQ(Globals::currentState, State::endResults);
    // The score has to be above zero here, or the check for zero after the replay would prove
    // nothing.
    EXPECT_GT(Globals::playerList[0]->totalScore, 0.0f);

    // Raised by hand to stand for a change in progress. Both buttons are pressed and neither may
    // have an effect.
    Globals::globalMutex = true;
    ASSERT_TRUE(press("RedoQuiz"));
    ASSERT_TRUE(press("PlayAgain"));
    EXPECT_EQ(Globals::currentState, State::endResults) << "refused while a change runs";
    Globals::globalMutex = false;

    ASSERT_TRUE(press("RedoQuiz"));
    EXPECT_EQ(Globals::currentState, State::SoundTransition);
    EXPECT_FALSE(loop().finalResultsUI->activeSelf());
    EXPECT_EQ(Globals::currentQuiz->currentQuestion, 0);
    EXPECT_EQ(Globals::playerList[0]->totalScore, 0.0f);
    EXPECT_FALSE(Globals::globalMutex);
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(0.5));
    ASSERT_TRUE(waitForResults());
    ASSERT_TRUE(press("changeState"));

    // RedoQuiz went straight back to the first question of the same quiz, while this one leads to
    // the menu, opened at the choice of a category.
    ASSERT_TRUE(press("PlayAgain"));
    EXPECT_EQ(Globals::currentState, State::Start);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::chooseCat);
    EXPECT_FALSE(loop().finalResultsUI->activeSelf());
    EXPECT_FALSE(anyFlag());
}

// A round left while its scores are computed must not reach into the next one.
TEST_F(RoundGuards, AnAbandonedRoundHandsNothingToTheNextOne) {
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    // Ann's comparison is finished first, so that Bob's is the one still open when the round is
    // left.
    ASSERT_TRUE(runUntil([] { return Globals::playerList[0]->isFinished.load(); }, 600));
    playTurn(siren(1.0)); // Bob's scoring starts; the results wait for it
    ASSERT_EQ(Globals::currentState, State::currentResults);
    // The test depends on this: with Bob's score already in, nothing late could arrive.
    ASSERT_FALSE(Globals::playerList[1]->isFinished.load());
    ASSERT_TRUE(pressHidden("backToHomeCat")); // at once, before any score is in
    ASSERT_TRUE(runUntil([] { return Globals::currentState == State::Start; }));
    // Bob's comparison runs to its end, and the second after it gives the main loop time to act on
    // the result. Only then do the checks for late effects mean anything.
    engine::TaskPool::waitAll();
    advance(1.0);
    EXPECT_FALSE(loop().currentResultsUI->activeSelf()) << "no late results over the menu";
    // Ann's score was in before the round was left; Bob's comparison finished too late.
    EXPECT_TRUE(Globals::playerList[0]->isFinished.load());
    EXPECT_EQ(Globals::playerList[1]->totalScore, 0.0f) << "no late score";
    EXPECT_FALSE(Globals::playerList[1]->isFinished.load());

    // The next game starts from zero and scores its own turns only.
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(cuckoo(1.0));
    ASSERT_TRUE(waitForResults());
    // After a single question the total equals the score of that question. Points carried over
    // from the left round would make it larger.
    for (auto& p : Globals::playerList)
        EXPECT_EQ(p->totalScore, p->curScore);
    // One entry for each frame of the sound's data. A list that had been added to by both rounds
    // would be longer.
    EXPECT_EQ(Globals::originalAmpList->size(), loop().audioManager1->ultraData->frames());
}

// The next game may start while a comparison of the left one has yet to read its sound's data.
TEST_F(RoundGuards, NextGameStartsWhileTheLeftOneIsStillScored) {
    // Set before the round starts, so that no comparison can get through before the game is left.
    scoring::holdComparisonsForTest = true;
    startRound();
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(1.0));
    ASSERT_TRUE(untilState(State::PlayerInput));
    playTurn(siren(1.0));
    ASSERT_TRUE(pressHidden("backToHomeCat"));
    ASSERT_TRUE(untilState(State::Start));
    EXPECT_FALSE(Globals::playerList[0]->isFinished.load()) << "Ann's comparison is held back";
    // A second hold on the list, used to tell whether the new round makes its own or refills this
    // one, which the waiting comparison has yet to read.
    const auto oldList = Globals::originalAmpList;
    const size_t oldSize = oldList->size();
    ASSERT_GT(oldSize, 0u);
    startRound();
    EXPECT_NE(Globals::originalAmpList, oldList) << "a new list; the old one stays for its reader";
    scoring::holdComparisonsForTest = false; // Ann's late comparison reads the old list now
    // The hold has to be lifted before this call, which waits for the very comparisons that were
    // held back.
    engine::TaskPool::waitAll();
    // The new round has neither cleared the old list nor added to it.
    EXPECT_EQ(oldList->size(), oldSize);
    ASSERT_TRUE(untilState(State::PlayerInput));
    advance(0.5);
    for (auto& p : Globals::playerList) {
        EXPECT_EQ(p->totalScore, 0.0f) << "nothing late is added to the new game";
        EXPECT_FALSE(p->isFinished.load());
    }
    EXPECT_EQ(Globals::originalAmpList->size(), loop().audioManager1->ultraData->frames());
}

} // namespace
