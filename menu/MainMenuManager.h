#pragma once
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/MenuMusic.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Sequence.h"
#include "engine/Ui.h"
#include "menu/CategoriesPage.h"
#include "menu/CategorySoundsPage.h"
#include "menu/MenuNavigation.h"
#include "menu/PageRows.h"
#include "menu/SettingsPage.h"
#include "menu/SetupPage.h"
#include "round/RoundHost.h"
#include "state/AudioClipFile.h"
#include "state/DefaultCatalog.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "state/question.h"

class MainGameLoop;
class TemplateHolder;
class playerScript;
struct StartingScene;

// The menu controller: owns the catalog, brings the game up when the scene starts, shows
// the menu page of Globals::menuState, and carries the catalog editing, the game set-up
// and the settings operations.
class MainMenuManager : public engine::ComponentBase<MainMenuManager> {
  public:
    using Panel = engine::GameObject*;

    // --- the catalog --------------------------------------------------------------
    std::vector<std::shared_ptr<Subsection>> subsec;

    // --- scene references copied into the shared state at start-up ----------------
    DefaultCatalog* defaultCat = nullptr;
    DefaultCatalog* secretCat = nullptr;
    std::shared_ptr<engine::AudioClip> defaultNewSound;
    std::shared_ptr<engine::AudioClip> EmptySound;
    engine::AudioSource* origionalAudioManager = nullptr;
    Panel nextPlayerUI = nullptr;
    Panel diskErrorConfigUI = nullptr;
    engine::Text* diskErrorConfigTextUI = nullptr;
    Panel diskErrorSoundsUI = nullptr;

    // --- the menu's music and the round it hosts (set where the scene is built) ------
    engine::Ref<MenuMusic> music;
    engine::Ref<MainGameLoop> round;
    // The player page's own controller (on playerMenuUI).
    engine::Ref<playerScript> players;

    // --- the menu pages ------------------------------------------------------------
    Panel mainMenuUI = nullptr, categoryUI = nullptr, editCategoryUI = nullptr,
          chooseCatUI = nullptr, GameSetupUI = nullptr, playerMenuUI = nullptr,
          aboutMenuUI = nullptr, settingsMenuUI = nullptr, instructionMenuUI = nullptr,
          tipsMenuUI = nullptr, creditsMenuUI = nullptr, gameLoopTutorialUI = nullptr;

    // --- a dialog that the pages share: leave without saving ---------------------------
    Panel confirmPopUp = nullptr;

    // --- the pages and the music, and each page's controller ------------------------------
    MenuNavigation nav{*this, music};
    CategorySoundsPage sounds{nav, subsec, editCategoryUI, confirmPopUp};
    SetupPage setup{nav, GameSetupUI, round};
    CategoriesPage categories{nav, subsec, categoryUI, confirmPopUp, sounds};
    SettingsPage settings{nav, subsec, settingsMenuUI};

    MainMenuManager();

    // --- start-up and navigation --------------------------------------------------------
    void start() override;
    void StopSequences();
    // Shows the page of Globals::menuState. A page change still waiting to show its page is
    // overtaken: it ends, and its guards with it.
    void updateUI();
    // Globals::menuState becomes tab, and its page is shown (updateUI).
    void showPage(Globals::menuTab tab);
    // Starts a page change that shows its page after a wait, on owner's object. It is the only
    // one pending: one started before it ends unshown, and so does it when another page
    // change comes before its end.
    void changePageLater(engine::Component& owner, engine::Sequence change);
    void BackButton();
    // The menu's music on (unless it plays already) and off.
    void musicOn();
    void musicOff();
    // The round this menu hosts was left: the page it was left for is shown.
    void showPageAfterRound(RoundHost::LeftFor next);
    void DiskErrorsOff();

    // Every notice of a limit goes, on whichever page it shows.
    void tooManyError();

    // Shows or hides a panel, if there is one.
    static void show(Panel p, bool shown = true);

    // The page's tile or row template (its TemplateHolder's), or nullptr.
    engine::GameObject* templateOf(Panel page) const;

  private:
    // The page table (nav.pages): for every menu page, its state, its panel and what showing
    // it does.
    void fillPageTable();
    // What showing a page does, each beside the page's other operations.
    void showMainPage();
    void showInstructionPage();
    void showPlayerPage();
    void showChooseCatPage();

    void InitializeCatalog();
    StartingScene startingScene() const;
    engine::Sequence loadSoundsOnStart();
    // Shows diskErrorSoundsUI naming the sounds whose files could not be loaded, once the
    // stored sounds have all been tried.
    engine::Sequence tellUnloadableSounds();
    std::string unloadableSoundsText() const;
};
