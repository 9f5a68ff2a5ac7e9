// The round's controls: the original sound, leaving, replaying, a new game, the tutorial.
#include <memory>

#include "audio/AudioRecorder.h"
#include "audio/MenuMusic.h"
#include "effects/UIAnimationManager.h"
#include "engine/Audio.h"
#include "round/MainGameLoop.h"
#include "round/RoundHelpers.h"
#include "state/ControlGuards.h"
#include "state/Globals.h"
#include "state/Subsection.h"

using roundui::setShown;

namespace {

bool playing(const engine::Ref<engine::AudioSource>& source) {
    return source && source->isPlaying();
}

std::shared_ptr<engine::AudioClip> currentSound() {
    const auto& quiz = Globals::currentQuiz;
    if (!quiz || quiz->currentQuestion < 0 ||
        static_cast<size_t>(quiz->currentQuestion) >= quiz->questionList.size())
        return nullptr;
    return quiz->questionList[quiz->currentQuestion]->sound;
}

} // namespace

// Not pressed while the device is handed over (the guards wait for the transition): the turn
// is not the next player's yet, and a press would open the record button that the turn's start
// then parks again.
void MainGameLoop::playSound() {
    if (music) music->TurnBackgroundAudioOff();
    const bool validSlot = playerIndex >= 0 && static_cast<size_t>(playerIndex) < records.size() &&
                           records[playerIndex];
    AudioRecorder* slot = validSlot ? records[playerIndex].get() : nullptr;
    if (!slot || !slot->isRecording) {
        auto& original = Globals::origionalAudioSource;
        if (playing(original)) {
            original->stop();
        } else if (playing(Globals::audioSource)) {
            Globals::audioSource->stop();
        } else if (original) {
            if (auto sound = currentSound()) {
                if (!sound->isReady()) sound->loadAudioData();
                original->playOneShot(sound);
            }
        }
    }
    // The first press of a turn reveals the record button.
    if (slot && slot->recordButtonAnimator) {
        auto* anim = slot->recordButtonAnimator->gameObject().getComponent<UIAnimationManager>();
        if (anim && !anim->startStart) {
            anim->startStart = true;
            anim->openingRecordindg();
        }
    }
}

void MainGameLoop::playSoundScoreScreen() {
    if (music) music->TurnBackgroundAudioOff();
    if (playing(Globals::origionalAudioSource))
        Globals::origionalAudioSource->stop();
    else if (playing(Globals::audioSource))
        Globals::audioSource->stop();
    else if (Globals::origionalAudioSource)
        if (auto sound = currentSound()) Globals::origionalAudioSource->playOneShot(sound);
}

void MainGameLoop::confirmExitToHome() {
    setShown(confirmNoExitGameplay, true);
}

void MainGameLoop::confirmNoExitToHome() {
    setShown(confirmNoExitGameplay, false);
}

// Both ways home are refused while their guards are held (the way from a turn also while a
// transition runs: the round goes on); the flags the press took are kept by the way home.
void MainGameLoop::backToHome() {
    startSequence(goingHome());
}

void MainGameLoop::backToHomeCat() {
    startSequence(goingHome());
}

engine::Sequence MainGameLoop::goingHome() {
    // The round is left at once: its scoring hands nothing over and its pending transitions
    // and results never show over the menu.
    ++roundGeneration;
    stopRoundSequences();
    engine::FlagGuard start(Globals::globalMutexStart);
    engine::FlagGuard transition(Globals::globalMutexTransition);
    engine::FlagGuard mutex(Globals::globalMutex);
    // A stopped transition lets its flag go; the controls stay closed until home is shown.
    Globals::globalMutexTransition = true;

    co_await engine::waitSeconds(0.62f);
    Globals::currentState = Globals::State::Start;
    hideRecordingScreen();
    for (auto* panel :
         {&playerTransitionUI, &fftAnalysisTransitionUI, &soundTransitionUI, &currentResultsUI,
          &finalResultsUI, &calculatingScoresUI, &gameLoopTutorialUI})
        setShown(*panel, false);
    if (host.roundLeft) host.roundLeft(RoundHost::LeftFor::home);
    if (music) music->TurnBackgroundAudioOnRestart();
    Globals::globalMutex = false;
    Globals::globalMutexTransition = false;
    Globals::globalMutexStart = false;
}

void MainGameLoop::RedoQuiz() {
    setShown(finalResultsUI, false);
    Globals::currentState = Globals::State::Start;
    // The state change that starts the round again takes the replay's guard itself.
    ControlGuards::letGo(Globals::globalMutex);
    nextState();
    changeUIAfterWait();
}

void MainGameLoop::PlayAgain() {
    setShown(finalResultsUI, false);
    Globals::currentState = Globals::State::Start;
    if (host.roundLeft) host.roundLeft(RoundHost::LeftFor::chooseCategory);
}

void MainGameLoop::turnOffTutorial() {
    setShown(gameLoopTutorialUI, false);
}
