#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/FlagGuard.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/Ui.h"
#include "menu/PageRows.h"
#include "state/Subsection.h"
#include "state/question.h"

class MainGameLoop;
class MenuNavigation;

// The game set-up's controls: the random start with its number of sounds, and the start
// with chosen sounds. The menu shows the page; this keeps what is on it.
class SetupPage {
  public:
    using Panel = engine::GameObject*;

    SetupPage(MenuNavigation& nav, Panel& page, engine::Ref<MainGameLoop>& round)
        : nav_(nav), page_(page), round_(round) {}

    Panel NumRandomQuestionsUI = nullptr, gameSetupChooseQuestionsUI = nullptr,
          gameSetupRandomSoundsUI = nullptr, chooseQuestionsUI = nullptr,
          noSoundsFoundRandomUI = nullptr, noSoundsFoundChooseUI = nullptr,
          numberSoundsSuportedChooseUI = nullptr, numberSoundsSuportedUI = nullptr,
          numberSoundsSuportedRandomUI = nullptr,
          unplayableSoundsUI = nullptr; // notice: a chosen sound whose file could not be loaded
    engine::InputField* numQuestions = nullptr;

    // What showing the page does: the choice of the quiz's start, or the number entry.
    void show();
    void enterSetup(std::shared_ptr<Subsection> sub);
    void gameSetupUIOff();
    void chooseRandomSounds(); // the random-sounds choice: shows the number entry
    // The starts' lead-in: every press on Start is counted, also one that a start under way
    // then drops.
    void startPressed(bool chosenSounds);
    void StartGame();
    void ChooseQuestions();
    void ClearChooseQuestions();
    void StartGameChoosenQuestions();
    void numberSoundsSupportedChooseOff();
    void numberSoundsSupportedOff();
    void unplayableSoundsOff();

  private:
    engine::Sequence waitStart(engine::FlagGuard start);
    engine::Sequence waitforChoose(engine::FlagGuard mutex);
    engine::Sequence waitStartChoose(engine::FlagGuard start);
    // Starts the round of the quiz; false when it did not start.
    bool playQuiz();
    void showSetupAgain();
    // Names the chosen sounds that cannot be played, if any; true when there were some.
    bool tellUnplayable(const std::vector<std::shared_ptr<question>>& selection);

    MenuNavigation& nav_;
    Panel& page_;                      // the page (GameSetupUI)
    engine::Ref<MainGameLoop>& round_; // the round the menu hosts
    PageRows<question> chooseRows_;    // the sound rows of the choose-questions page
};
