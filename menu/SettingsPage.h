#pragma once
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/Ui.h"
#include "state/Globals.h"

class MenuNavigation;
class Subsection;

// The settings page's controls: accuracy and difficulty, and adding the default categories
// again. The menu shows the page; this keeps what is on it.
class SettingsPage {
  public:
    using Panel = engine::GameObject*;

    SettingsPage(MenuNavigation& nav, std::vector<std::shared_ptr<Subsection>>& catalog,
                 Panel& page)
        : nav_(nav), catalog_(catalog), page_(page) {}

    engine::HorizontalSelector* accuracySelector = nullptr;
    engine::HorizontalSelector* difficultySelector = nullptr;
    Globals::Accuracy possibleSwitchAccuracy = Globals::Accuracy::Standard;
    Globals::Difficulty possibleSwitchDifficulty = Globals::Difficulty::Easy;
    Panel restoreToDefaltsAffirmation = nullptr, settingAffirmation = nullptr,
          numberOfSupportedCategoriesRestoreUI = nullptr;

    // What showing the page does: the selectors at the settings in use, no dialog open.
    void show();
    void InitializeAccuracySettings();
    void enumChange();
    void saveAccuracySettings();
    void confirmSettings();
    void exitSettings();
    void confirmRestoreToDefalts();
    void disableRestoreToDefalts();
    void restoreDefaultSounds();

  private:
    engine::Sequence restoreWhenLoaded();
    void restoreDefaultSoundsNow();

    MenuNavigation& nav_;
    std::vector<std::shared_ptr<Subsection>>& catalog_;
    Panel& page_; // the page (settingsMenuUI)
};
