/*
 * Brings the menu up when the scene starts, then passes page and music requests on to nav. start()
 * hands the scene's references over, opens the catalog, launches two background sequences and
 * shows the current page. One sequence loads the audio of the built-in catalogs; the other waits
 * for the stored sounds and names those that failed. The page functions here are called back from
 * the table by nav.updateUI(), after it has hidden the other panels.
 */
#include "menu/MainMenuManager.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "diagnostics/UsageEvents.h"
#include "engine/Log.h"
#include "menu/DiskErrorNotice.h"
#include "menu/playerScript.h"
#include "state/AudioClipFile.h"
#include "store/GameStart.h"
#include "store/GameState.h"
#include "store/SavedSoundLoader.h"

// --- start-up ---------------------------------------------------------------------

MainMenuManager::MainMenuManager() {
    // This can run before the scene has assigned a single panel, because the table takes the
    // addresses of the panel members and nav reads them when a page is shown.
    fillPageTable();
}

void MainMenuManager::start() {
    // A controller without its pages is not the game's menu (a test's stand-in): it keeps
    // only its music.
    if (!mainMenuUI) {
        engine::Log::debug("MainMenuManager: no menu pages in the scene, no start-up");
        return;
    }
    gameStart::takeScene(startingScene());

    InitializeCatalog();
    // Has to follow InitializeCatalog(): the sequence reads subsec as soon as nothing is loading,
    // and earlier it could find the catalog still empty.
    startSequence(tellUnloadableSounds());
    updateUI();
    usage::send(usage::start);
    // Thrown last, so the page is already shown and the sequences are started when the problem is
    // reported.
    if (Globals::problemLoadingSavedSounds)
        throw std::runtime_error("LoadingSavedAudioClipsProblems");
}

// The last member is a callback, which lets the receiver report a failure on the disk-error panel
// without knowing the menu.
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

// Failed sounds are found by uniqueID but listed by name, so two failed sounds with the same name
// appear, and count, once. An empty result means that there is nothing to tell.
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
    // With 7 distinct names the text lists five and ends the list with "and 2 more"; with exactly
    // 5 nothing is added.
    if (names.size() > kNamed) list += " and " + std::to_string(names.size() - kNamed) + " more";
    return "Some of your sounds could not be loaded: " + list +
           ". Games leave them out until you record them again.";
}

engine::Sequence MainMenuManager::tellUnloadableSounds() {
    // Once every stored sound has been tried.
    co_await engine::waitUntil([] { return !SavedSoundLoader::loading(); });
    // Built only after the wait, since a sound still loading could yet fail.
    const std::string text = unloadableSoundsText();
    if (text.empty() || !diskErrorSoundsUI) co_return;
    // The message label is optional: without it the panel still opens, with the text it already
    // has.
    if (auto* o = diskErrorSoundsUI->find("Message"))
        if (auto* t = o->getComponent<engine::Text>()) t->text = text;
    diskErrorSoundsUI->setActive(true);
}

// Walks both catalogs sound by sound and pauses after each, with or without a clip, so the loading
// is spread out instead of holding up the start. At 0.01 s a sound, 100 sounds take at least about
// a second.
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

void MainMenuManager::tooManyError() {
    // Unlike show(), this loop calls each panel without a null check, so all six must be set
    // before the call.
    for (Panel p :
         {categories.numberOfSupportedCategoriesUI, settings.numberOfSupportedCategoriesRestoreUI,
          categories.numberOfSupportedSoundsInCategoryMergeUI,
          sounds.numberOfSupportedSoundsInCategoryAddUI, categories.mustSelectCategoriesToMergeUI,
          setup.numberSoundsSuportedRandomUI})
        p->setActive(false);
}

// Each visit starts with chooseAll off, so an earlier choice of everything does not carry over.
// Without a tile template the page opens but its tiles are not filled.
void MainMenuManager::showChooseCatPage() {
    show(chooseCatUI);
    Globals::chooseAll = false;
    show(GameSetupUI, false);
    if (auto* t = templateOf(chooseCatUI)) categories.setCategories(*t);
}

void MainMenuManager::show(Panel p, bool shown) {
    MenuNavigation::show(p, shown);
}

engine::GameObject* MainMenuManager::templateOf(Panel page) const {
    return MenuNavigation::templateOf(page);
}

// nav keeps the handle of the pending change, so one started here and one started by a page
// controller replace each other.
void MainMenuManager::changePageLater(engine::Component& owner, engine::Sequence change) {
    nav.changePageLater(owner, std::move(change));
}

void MainMenuManager::showPage(Globals::menuTab tab) {
    nav.showPage(tab);
}

void MainMenuManager::updateUI() {
    nav.updateUI();
}

// Every menu page: the menu state that shows it, its panel, and what showing it does (none:
// its panel is shown, nothing more). The states without a row (disabled, playerNum, toRandom)
// show no page. The rows are in the order in which the panels are hidden.
void MainMenuManager::fillPageTable() {
    using T = Globals::menuTab;
    // The rows point into this object, through member addresses and the captured this, so it must
    // not be moved or copied once the table is filled.
    nav.pages = {
        {T::categories, &categoryUI, [this] { categories.show(); }},
        {T::editCategory, &editCategoryUI, [this] { sounds.show(); }},
        {T::main, &mainMenuUI, [this] { showMainPage(); }},
        {T::chooseCat, &chooseCatUI, [this] { showChooseCatPage(); }},
        {T::GameSetup, &GameSetupUI, [this] { setup.show(); }},
        {T::playerMenu, &playerMenuUI, [this] { showPlayerPage(); }},
        {T::help, &aboutMenuUI, nullptr},
        {T::settings, &settingsMenuUI, [this] { settings.show(); }},
        {T::instruction, &instructionMenuUI, [this] { showInstructionPage(); }},
        {T::tips, &tipsMenuUI, nullptr},
        {T::credits, &creditsMenuUI, nullptr},
    };
    // These two have no menu state of their own, so updateUI() would leave them open over the next
    // page if they were not listed here.
    nav.alsoHidden = {&gameLoopTutorialUI, &setup.chooseQuestionsUI};
}

void MainMenuManager::showMainPage() {
    show(mainMenuUI);
    musicOn();
    categories.clearCategories();
}

void MainMenuManager::showInstructionPage() {
    show(instructionMenuUI);
    // Needed on every visit, because updateUI() has just hidden this panel through alsoHidden.
    show(gameLoopTutorialUI);
}

void MainMenuManager::showPlayerPage() {
    show(playerMenuUI);
    if (players) players->setPlayerScreen();
}

// --- background music -------------------------------------------------------------

void MainMenuManager::musicOn() {
    nav.musicOn();
}

void MainMenuManager::musicOff() {
    nav.musicOff();
}

// Every value other than home leads to the category choice, so a new LeftFor value would land
// there too.
void MainMenuManager::showPageAfterRound(RoundHost::LeftFor next) {
    showPage(next == RoundHost::LeftFor::home ? Globals::menuTab::main
                                              : Globals::menuTab::chooseCat);
}

void MainMenuManager::BackButton() {
    musicOn();
}

// Closes both error panels, the one for unloadable sounds and the one for failed saves, whichever
// is open.
void MainMenuManager::DiskErrorsOff() {
    if (diskErrorSoundsUI) diskErrorSoundsUI->setActive(false);
    if (diskErrorConfigUI) diskErrorConfigUI->setActive(false);
}
