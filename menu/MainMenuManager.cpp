#include "menu/MainMenuManager.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "diagnostics/UsageEvents.h"
#include "effects/TemplateHolder.h"
#include "engine/Log.h"
#include "menu/DiskErrorNotice.h"
#include "menu/SceneLookup.h"
#include "menu/playerScript.h"
#include "state/AudioClipFile.h"
#include "store/GameStart.h"
#include "store/GameState.h"
#include "store/SavedSoundLoader.h"

MainMenuManager* MainMenuManager::find() {
    return menu::inScene<MainMenuManager>();
}

// --- start-up ---------------------------------------------------------------------

void MainMenuManager::start() {
    // A controller without its pages is not the game's menu (a test's stand-in): it keeps
    // only its music.
    if (!mainMenuUI) {
        engine::Log::debug("MainMenuManager: no menu pages in the scene, no start-up");
        return;
    }
    gameStart::takeScene(startingScene());

    InitializeCatalog();
    startSequence(tellUnloadableSounds());
    updateUI();
    usage::send(usage::start);
    if (Globals::problemLoadingSavedSounds)
        throw std::runtime_error("LoadingSavedAudioClipsProblems");
}

StartingScene MainMenuManager::startingScene() const {
    return {defaultCat,
            secretCat,
            nextPlayerUI,
            defaultNewSound,
            EmptySound,
            origionalAudioManager,
            diskErrorConfigUI,
            diskErrorConfigTextUI,
            [](const std::string& why) { diskError::show(why); }};
}

void MainMenuManager::InitializeCatalog() {
    subsec = gameStart::openCatalog(startingScene());
    startSequence(loadSoundsOnStart());
}

std::string MainMenuManager::unloadableSoundsText() const {
    std::vector<std::string> names;
    for (const auto& cat : subsec)
        for (const auto& q : cat->questionList)
            if (Globals::unloadableSounds.count(q->uniqueID) &&
                std::find(names.begin(), names.end(), q->soundName) == names.end())
                names.push_back(q->soundName);
    if (names.empty()) return "";
    constexpr size_t kNamed = 5;
    std::string list;
    for (size_t i = 0; i < names.size() && i < kNamed; ++i)
        list += (i ? ", " : "") + names[i];
    if (names.size() > kNamed) list += " and " + std::to_string(names.size() - kNamed) + " more";
    return "Some of your sounds could not be loaded: " + list +
           ". Games leave them out until you record them again.";
}

engine::Sequence MainMenuManager::tellUnloadableSounds() {
    // Once every stored sound has been tried.
    co_await engine::waitUntil([] { return !SavedSoundLoader::loading(); });
    const std::string text = unloadableSoundsText();
    if (text.empty() || !diskErrorSoundsUI) co_return;
    if (auto* o = diskErrorSoundsUI->find("Message"))
        if (auto* t = o->getComponent<engine::Text>()) t->text = text;
    diskErrorSoundsUI->setActive(true);
}

engine::Sequence MainMenuManager::loadSoundsOnStart() {
    for (DefaultCatalog* cat : {defaultCat, secretCat}) {
        if (!cat) continue;
        for (auto& sub : cat->subsec)
            for (auto& q : sub.questionList) {
                if (q.sound) q.sound->loadAudioData();
                co_await engine::waitSeconds(0.01);
            }
    }
}

void MainMenuManager::StopSequences() {
    // The guards the stopped sequences hold are released with them.
    stopAllSequences();
}

// --- pages ------------------------------------------------------------------------

void MainMenuManager::showCategoriesPage() {
    categories.show();
}

void MainMenuManager::tooManyError() {
    for (Panel p :
         {categories.numberOfSupportedCategoriesUI, settings.numberOfSupportedCategoriesRestoreUI,
          categories.numberOfSupportedSoundsInCategoryMergeUI,
          sounds.numberOfSupportedSoundsInCategoryAddUI, categories.mustSelectCategoriesToMergeUI,
          setup.numberSoundsSuportedRandomUI})
        p->setActive(false);
}

void MainMenuManager::showEditCategoryPage() {
    sounds.show();
}

void MainMenuManager::showGameSetupPage() {
    setup.show();
}

void MainMenuManager::showChooseCatPage() {
    show(chooseCatUI);
    Globals::chooseAll = false;
    show(GameSetupUI, false);
    if (auto* t = templateOf(chooseCatUI)) categories.setCategories(*t);
}

void MainMenuManager::showSettingsPage() {
    settings.show();
}

void MainMenuManager::show(Panel p, bool shown) {
    if (p) p->setActive(shown);
}

engine::GameObject* MainMenuManager::templateOf(Panel page) const {
    if (!page) return nullptr;
    auto* holder = page->getComponentInChildren<TemplateHolder>(true);
    return holder ? holder->template_.get() : nullptr;
}

void MainMenuManager::changePageLater(engine::Component& owner, engine::Sequence change) {
    pendingPage_.cancel();
    pendingPage_ = owner.startSequence(std::move(change));
}

// Shows the page of Globals::menuState after the menu's pause; the guards it holds go after
// its last step.
engine::Sequence MainMenuManager::waitCat(std::vector<engine::FlagGuard> held) {
    co_await engine::waitSeconds(1.2);
    updateUI();
    held.clear();
}

// Every menu page: the menu state that shows it, its panel, and what showing it does (none:
// its panel is shown, nothing more). The states without a row (disabled, playerNum, toRandom)
// show no page. The rows are in the order in which the panels are hidden.
std::span<const MainMenuManager::PageRow> MainMenuManager::pageTable() {
    using M = MainMenuManager;
    using T = Globals::menuTab;
    static const PageRow rows[] = {
        {T::categories, &M::categoryUI, &M::showCategoriesPage},
        {T::editCategory, &M::editCategoryUI, &M::showEditCategoryPage},
        {T::main, &M::mainMenuUI, &M::showMainPage},
        {T::chooseCat, &M::chooseCatUI, &M::showChooseCatPage},
        {T::GameSetup, &M::GameSetupUI, &M::showGameSetupPage},
        {T::playerMenu, &M::playerMenuUI, &M::showPlayerPage},
        {T::help, &M::aboutMenuUI, nullptr},
        {T::settings, &M::settingsMenuUI, &M::showSettingsPage},
        {T::instruction, &M::instructionMenuUI, &M::showInstructionPage},
        {T::tips, &M::tipsMenuUI, nullptr},
        {T::credits, &M::creditsMenuUI, nullptr},
    };
    return rows;
}

void MainMenuManager::showPage(Globals::menuTab tab) {
    Globals::menuState = tab;
    updateUI();
}

void MainMenuManager::updateUI() {
    // A page change that is still waiting would show its page over this one.
    pendingPage_.cancel();
    const PageRow* row = nullptr;
    for (const PageRow& r : pageTable())
        if (r.tab == Globals::menuState) row = &r;
    // The page that stays is not hidden: hiding it would end what runs on it (a recording
    // in its popup, a sequence of its rows).
    Panel staying = row ? this->*row->panel : nullptr;
    for (const PageRow& r : pageTable())
        if (this->*r.panel != staying) show(this->*r.panel, false);
    for (Panel p : {gameLoopTutorialUI, setup.chooseQuestionsUI})
        if (p != staying) show(p, false);
    musicOn();
    if (!row) return;
    if (row->showing)
        (this->*row->showing)();
    else
        show(this->*row->panel);
}

void MainMenuManager::showMainPage() {
    show(mainMenuUI);
    musicOn();
    categories.clearCategories();
}

void MainMenuManager::showInstructionPage() {
    show(instructionMenuUI);
    show(gameLoopTutorialUI);
}

void MainMenuManager::showPlayerPage() {
    show(playerMenuUI);
    if (auto* ps =
            playerMenuUI ? playerMenuUI->getComponentInChildren<playerScript>(true) : nullptr)
        ps->setPlayerScreen();
}

// --- background music -------------------------------------------------------------

void MainMenuManager::musicOn() {
    if (music) music->TurnBackgroundAudioOn();
}

void MainMenuManager::musicOff() {
    if (music) music->TurnBackgroundAudioOff();
}

void MainMenuManager::showPageAfterRound(RoundHost::LeftFor next) {
    showPage(next == RoundHost::LeftFor::home ? Globals::menuTab::main
                                              : Globals::menuTab::chooseCat);
}

void MainMenuManager::BackButton() {
    musicOn();
}

void MainMenuManager::DiskErrorsOff() {
    if (diskErrorSoundsUI) diskErrorSoundsUI->setActive(false);
    if (diskErrorConfigUI) diskErrorConfigUI->setActive(false);
}
