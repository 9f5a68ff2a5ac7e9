// The round's state machine: the states, the transitions between them and the slot hand-over.
#include "round/MainGameLoop.h"

#include <string>

#include "audio/AudioRecorder.h"
#include "audio/MenuMusic.h"
#include "effects/UIAnimationManager.h"
#include "engine/Log.h"
#include "round/FinalResultScores.h"
#include "round/RoundHelpers.h"
#include "round/textUpdater.h"
#include "state/ControlGuards.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "state/player.h"

using roundui::setShown;
using State = Globals::State;

namespace {

// Buttons are parked here instead of being deactivated, so their objects and animators keep their
// active state.
const engine::Vec3 kOffScreen{-10000, 0, 0};

void moveOffScreen(const engine::Ref<engine::Animation>& buttonAnimator) {
    if (buttonAnimator) buttonAnimator->gameObject().position = kOffScreen;
}

// The scene object that shows a slot.
engine::GameObject* slotObject(const engine::Ref<AudioRecorder>& slot) {
    // boundUI is the root of a cloned slot, while the recorder may sit on a child of it. Switching
    // the root takes the whole slot with it; a recorder without boundUI is switched through its
    // own object.
    if (!slot) return nullptr;
    if (slot->boundUI) return slot->boundUI.get();
    return &slot->gameObject();
}

void setSlotShown(const engine::Ref<AudioRecorder>& slot, bool shown) {
    if (auto* o = slotObject(slot)) o->setActive(shown);
}

void clearPlayersFinished() {
    for (auto& p : Globals::playerList)
        p->isFinished.store(false, std::memory_order_release);
}

} // namespace

// Without a quiz the count is 0, so every index fails the range checks made against it.
int32_t MainGameLoop::numberOfQuestions() const {
    return Globals::currentQuiz ? static_cast<int32_t>(Globals::currentQuiz->questionList.size())
                                : 0;
}

// --- slots -------------------------------------------------------------------------------------

void MainGameLoop::hideRecordingScreen() {
    setShown(gameLoopUI, false);
    setShown(confirmNoExitGameplay, false);
}

// Gives each player one slot: records[i] belongs to playerList[i]. recordingList is emptied along
// with the slots because its size serves as the index of the next slot to show.
void MainGameLoop::rebuildRecordingSlots() {
    Globals::recordingList.clear();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (*it && (*it)->boundUI) {
            (*it)->boundUI->setActive(false);
            (*it)->boundUI->destroy();
        }
    }
    records.clear();
    // The old slots are already gone here, so without a template records stays empty and the range
    // checks on playerIndex find no slot.
    if (!recorderTemplate) {
        engine::Log::error("MainGameLoop - no recorder template");
        return;
    }
    recorderTemplate->setActive(true);
    for (size_t i = 0; i < Globals::playerList.size(); ++i) {
        auto clone = engine::GameObject::instantiate(*recorderTemplate, recorderTemplate->parent());
        auto* slot = clone->getComponentInChildren<AudioRecorder>(true);
        // A clone without a recorder still gets its empty entry, which keeps the later slots lined
        // up with their players. Readers of records therefore check the entry as well as the
        // index.
        records.emplace_back(slot);
        clone->setActive(false);
        // The clone's root is remembered so that the next rebuild can destroy the whole copy and
        // not just the recorder inside it.
        if (slot) slot->boundUI = engine::Ref<engine::GameObject>(clone.get());
    }
    recorderTemplate->setActive(false);
}

// Reads Globals::currentQuestion, so callers choose the question first. The clips left in the
// slots' audio sources are dropped as they belong to earlier takes.
void MainGameLoop::prepareOriginalSound() {
    if (audioManager1)
        audioManager1->soundRecorded =
            Globals::currentQuestion ? Globals::currentQuestion->sound : nullptr;
    getOrigSpectrumData();
    for (auto& slot : records)
        if (slot && slot->audioSource) slot->audioSource->clip = nullptr;
}

// The number of finished recordings is the index of the slot whose turn it is. With three slots
// and one recording, n is 1: records[1] is shown and records[0] hidden. With three recordings
// there is no slot left, and only the message is logged.
void MainGameLoop::slotHandOver(const char* message) {
    const size_t n = Globals::recordingList.size();
    if (n >= records.size()) {
        engine::Log::error(message + std::to_string(n));
        return;
    }
    setSlotShown(records[n], true);
    if (n > 0) setSlotShown(records[n - 1], false);
}

// --- texts -------------------------------------------------------------------------------------

void MainGameLoop::setQuestionTexts(const char* outOfBoundsMessage) {
    if (!totaltext || !Globals::currentQuiz) return;
    const auto& quiz = *Globals::currentQuiz;
    // An index outside the quiz is logged and leaves the old word standing; the category is still
    // set below, since it does not depend on the question.
    if (quiz.currentQuestion < 0 || quiz.currentQuestion >= numberOfQuestions())
        engine::Log::error(outOfBoundsMessage + std::to_string(quiz.currentQuestion));
    else
        totaltext->setWord(quiz.questionList[quiz.currentQuestion]->soundName);
    totaltext->setCat(quiz.catName);
}

// --- state machine -----------------------------------------------------------------------------

void MainGameLoop::beginRound() {
    auto& quiz = *Globals::currentQuiz;
    // Returns before anything is touched, so the state stays Start and startRound reports false.
    if (quiz.questionList.empty()) {
        engine::Log::error("changeState - the quiz holds no sound");
        return;
    }
    // A new round: whatever the previous one still had running hands nothing over.
    ++roundGeneration;
    // The generation moves on first and the sequences stop next, before the scores, rows and slots
    // they could still use are reset below.
    stopRoundSequences();

    quiz.currentQuestion = 0;
    // The template is shown only while it is copied and is hidden again after the loop; the rows
    // of the previous round are destroyed first, so replaying does not pile them up.
    setShown(scoreRowTemplate, true);
    for (auto& row : scoreRows)
        if (row) row->destroy();
    scoreRows.clear();
    for (auto& p : Globals::playerList) {
        p->curScore = 0;
        p->totalScore = 0;
        p->isFinished.store(false, std::memory_order_release);
        if (scoreRowTemplate) {
            auto row =
                engine::GameObject::instantiate(*scoreRowTemplate, scoreRowTemplate->parent());
            scoreRows.emplace_back(row.get());
        }
    }
    setShown(scoreRowTemplate, false);

    playerIndex = 0;
    // State, question and slots have to be in place before the last two calls:
    // prepareOriginalSound reads the question, and changeUIAfterWait picks the screen and the
    // sequence to start from the state.
    Globals::currentState = State::SoundTransition;
    Globals::currentQuestion = quiz.questionList[quiz.currentQuestion];
    rebuildRecordingSlots();
    prepareOriginalSound();
    changeUIAfterWait();
}

void MainGameLoop::changeQuestion() {
    auto& quiz = *Globals::currentQuiz;
    // The size is made signed before 1 is taken off, so an empty list gives -1 instead of wrapping
    // round. With five questions, index 4 is the last and the call changes nothing.
    if (quiz.currentQuestion >= static_cast<int32_t>(quiz.questionList.size()) - 1) return;
    ++quiz.currentQuestion;
    Globals::currentQuestion = quiz.questionList[quiz.currentQuestion];
}

// Starts the next sound with the same players. Clearing soundRecorded matters because
// TransitionPlayer lets a player go on as soon as it is set, and an old take would pass for a new
// one.
void MainGameLoop::nextQuestion() {
    Globals::recordingList.clear();
    for (size_t i = 0; i < Globals::playerList.size() && i < records.size(); ++i) {
        if (!records[i]) continue;
        records[i]->soundRecorded = nullptr;
        records[i]->changed = true;
        setSlotShown(records[i], false);
    }
    changeQuestion();
    playerIndex = 0;
    prepareOriginalSound();
    Globals::currentState = State::SoundTransition;
    changeUIAfterWait();
}

bool MainGameLoop::startRound() {
    nextState();
    // Success is read off the state: beginRound moves it to SoundTransition, while a refused step
    // or an unusable quiz leaves it at Start.
    return Globals::currentState != State::Start;
}

void MainGameLoop::nextState() {
    ControlGuards::runAs("changeState", [this] { changeState(); });
}

void MainGameLoop::changeState() {
    if (!Globals::currentQuiz) {
        engine::Log::error("changeState - no quiz to play");
        return;
    }
    if (music) music->TurnBackgroundAudioOnRestart();

    // One step of the round, chosen by the current state. Steps that alter the screen call
    // changeUIAfterWait themselves, except the one out of PlayerTransition, whose caller
    // playerTransition redraws afterwards.
    auto& quiz = *Globals::currentQuiz;
    const int32_t questions = numberOfQuestions();
    switch (Globals::currentState) {
    case State::Start:
        beginRound();
        break;
    case State::SoundTransition:
        startRoundSequence(soundTransition());
        break;
    case State::PlayerTransition:
        Globals::currentState = State::PlayerInput;
        break;
    case State::PlayerInput:
        getScore();
        // Compared after getScore has dealt with the turn. With two players, one recording leads
        // to the next player's transition and two lead to the results.
        if (Globals::playerList.size() == Globals::recordingList.size()) {
            // Leaves playerIndex one past the last player, so changeUIAfterWait finds no name to
            // set and keeps the old one.
            ++playerIndex;
            Globals::currentState = State::currentResults;
        } else {
            performPlayerTransition();
        }
        changeUIAfterWait();
        break;
    case State::currentResults:
        // With three questions, indexes 0 and 1 go on to another sound and index 2 goes to the
        // final ranking.
        if (quiz.currentQuestion >= questions - 1) {
            Globals::currentState = State::endResults;
            changeUIAfterWait();
        } else if (quiz.totalQuestions != quiz.currentQuestion) {
            nextQuestion();
        }
        break;
    default:
        break;
    }

    // Done after the switch so that the texts follow a question changed by this step. Indexes
    // start at 0 and the display at 1: index 0 of five questions is passed as 1 and 5.
    if (totaltext) {
        totaltext->setText(quiz.currentQuestion + 1, questions);
        if (quiz.currentQuestion >= 0 && quiz.currentQuestion < questions)
            totaltext->setWord(quiz.questionList[quiz.currentQuestion]->soundName);
        totaltext->setCat(quiz.catName);
    }
}

void MainGameLoop::performPlayerTransition() {
    // The index moves on before the transition screen appears, so that changeUIAfterWait already
    // shows the next player's name on it.
    ++playerIndex;
    Globals::currentState = State::PlayerTransition;
}

void MainGameLoop::TransitionPlayer() {
    // A player who has not recorded cannot go on.
    if (playerIndex >= 0 && static_cast<size_t>(playerIndex) < records.size() &&
        records[playerIndex] && records[playerIndex]->soundRecorded)
        nextState();
}

void MainGameLoop::changeUI() {
    changeUIAfterWait();
}

// Brings the screen in line with the current state. It is more than a redraw: it also starts the
// transition and result sequences, so the state and playerIndex must be final before the call.
void MainGameLoop::changeUIAfterWait() {
    const State state = Globals::currentState;
    const int32_t questions = numberOfQuestions();
    // A player transition lies over the recording screen, so the panels stay as they are in that
    // state.
    if (state != State::PlayerTransition) {
        hideRecordingScreen();
        setShown(fftAnalysisTransitionUI, false);
        setShown(currentResultsUI, false);
        setShown(finalResultsUI, false);
        setShown(gameLoopTutorialUI, false);
    }
    if (state != State::Start && Globals::currentQuiz) {
        if (totaltext) totaltext->setText(Globals::currentQuiz->currentQuestion + 1, questions);
        setQuestionTexts("changeUIAfterWait - #1 currentQuestion out of bounds = ");
    }
    if (playerIndex >= 0 && static_cast<size_t>(playerIndex) < Globals::playerList.size() &&
        totaltext)
        totaltext->setName(Globals::playerList[playerIndex]->playerName);

    // The flag is tested and set before the sequence starts, so another call during the transition
    // does not start a second one. The sequence's FlagGuard lets it go.
    if (state == State::SoundTransition && !Globals::globalMutexTransition) {
        Globals::globalMutexTransition = true;
        setShown(soundTransitionUI, true);
        clearPlayersFinished();
        startRoundSequence(soundTransition());
    }
    if (state == State::PlayerTransition && !Globals::globalMutexTransition) {
        Globals::globalMutexTransition = true;
        setShown(playerTransitionUI, true);
        // The screen under the next player's name keeps nothing of the last take to press.
        if (playerIndex >= 1 && static_cast<size_t>(playerIndex) <= records.size() &&
            records[playerIndex - 1]) {
            // playerIndex already names the next player, so the last take is in the slot before
            // it.
            moveOffScreen(records[playerIndex - 1]->playButtonAnimator);
            moveOffScreen(records[playerIndex - 1]->recordButtonAnimator);
        }
        startRoundSequence(playerTransition());
    }
    if (state == State::PlayerInput) {
        for (auto& slot : records)
            setSlotShown(slot, false);
        Globals::audioSource = Globals::origionalAudioSource;
        setShown(playerTransitionUI, false);
        if (playerIndex >= 1 && static_cast<size_t>(playerIndex) <= records.size() &&
            records[playerIndex - 1]) {
            moveOffScreen(records[playerIndex - 1]->playButtonAnimator);
            moveOffScreen(records[playerIndex - 1]->recordButtonAnimator);
        }
        // This check is stricter than the one above: index 3 with three slots still has a previous
        // slot, 2, but no slot of its own.
        if (playerIndex < 0 || static_cast<size_t>(playerIndex) >= records.size()) {
            engine::Log::error("changeUIAfterWait - playerindex out of bounds = " +
                               std::to_string(playerIndex));
        } else if (auto& slot = records[playerIndex]) {
            moveOffScreen(slot->playButtonAnimator);
            if (slot->recordButtonAnimator) {
                auto& button = slot->recordButtonAnimator->gameObject();
                // playSound reveals the record button only while startStart is false, so resetting
                // it makes the first press of this turn open the button again.
                if (auto* anim = button.getComponent<UIAnimationManager>())
                    anim->startStart = false;
                button.position = kOffScreen;
            }
            setSlotShown(slot, true);
        }
        setShown(gameLoopUI, true);
        if (!Globals::tutorialFinished) setShown(gameLoopTutorialUI, true);
    }
    if (state == State::currentResults) {
        setQuestionTexts("changeUIAfterWait - #2 currentQuestion out of bounds = ");
        startRoundSequence(DisplayResults());
    }
    if (state == State::endResults) {
        setShown(finalResultsUI, true);
        if (finalScores) finalScores->showScores();
    }
}

engine::Sequence MainGameLoop::waitforMenu() {
    co_await engine::waitSeconds(1.0f);
    changeUIAfterWait();
}

// --- transitions -------------------------------------------------------------------------------

engine::Sequence MainGameLoop::soundTransition() {
    // Released however the transition ends.
    engine::FlagGuard transition(Globals::globalMutexTransition);
    clearPlayersFinished();
    const auto sound = Globals::currentQuestion ? Globals::currentQuestion->sound : nullptr;
    if (recorder) recorder->soundRecorded = sound;
    if (Globals::audioSource) Globals::audioSource->clip = sound;
    // The slots are rebuilt for each sound, so references to slots taken before this point must
    // not be kept across it.
    rebuildRecordingSlots();
    for (auto& slot : records)
        if (slot && slot->audioSource) slot->audioSource->clip = nullptr;

    setShown(soundTransitionUI, true);
    co_await engine::waitSeconds(1.0f);

    setShown(soundTransitionUI, false);
    // The state is set directly, without performPlayerTransition, because playerIndex already
    // stands at the first player. playerTransitionFirst then takes the place of playerTransition.
    Globals::currentState = State::PlayerTransition;
    setShown(playerTransitionUI, true);
    startRoundSequence(playerTransitionFirst());
    if (recorder) recorder->soundRecorded = nullptr;
    if (SoundNameDisplay && Globals::currentQuestion)
        if (auto* label = SoundNameDisplay->getComponentInChildren<engine::Text>(true))
            label->text = Globals::currentQuestion->soundName;
    Globals::globalMutexTransition = false;
}

namespace {
void playExitAnimation(const engine::Ref<engine::GameObject>& panel) {
    // A missing panel or animation is skipped; the callers' waits run regardless, so the round
    // still moves on.
    if (!panel) return;
    if (auto* anim = panel->getComponent<UIAnimationManager>()) anim->disableAnim();
}
} // namespace

engine::Sequence MainGameLoop::playerTransitionFirst() {
    co_await engine::waitSeconds(1.0f);
    playExitAnimation(playerTransitionUI);
    co_await engine::waitSeconds(1.0f);
    Globals::currentState = State::PlayerInput;
    // changeUI hides all slots and shows the current player's, so slotHandOver has to follow it.
    // No recording exists yet: n is 0, records[0] is shown and there is no earlier slot to hide.
    changeUI();
    slotHandOver("playertransition #2 - recordingCount out of bounds = ");
    if (Globals::nextPlayerUI) {
        Globals::nextPlayerUI->setActive(false);
        if (auto* anim = Globals::nextPlayerUI->getComponent<engine::Animation>())
            anim->play("leaveAnimation");
    }
}

engine::Sequence MainGameLoop::playerTransition() {
    engine::FlagGuard transition(Globals::globalMutexTransition);
    // One second shows the next player's name and another leaves time for the exit animation. The
    // flag stays set through both, so a redraw in between starts no second transition.
    co_await engine::waitSeconds(1.0f);
    playExitAnimation(playerTransitionUI);
    co_await engine::waitSeconds(1.0f);
    // Moves PlayerTransition on to PlayerInput; changeUI must come after it to open the recording
    // screen for the new state.
    nextState();
    changeUI();
    slotHandOver("playertransition #1 - recordingCount out of bounds = ");
    Globals::globalMutexTransition = false;
}

void MainGameLoop::remapReferences(const engine::CloneMap& map) {
    // A new reference into the copied scene has to be added to this list, or a clone keeps using
    // the original's object.
    roundui::remapRefs(map, gameLoopUI, gameLoopTutorialUI, playerTransitionUI,
                       fftAnalysisTransitionUI, soundTransitionUI, currentResultsUI, finalResultsUI,
                       calculatingScoresUI, totaltext, scoreRowTemplate, recorder, recorderTemplate,
                       audioManager1, audioManager2, FFTOriginalImage, FFTMimicImage, DTWImageImage,
                       SoundNameDisplay, confirmNoExitGameplay, finalScores);
}
