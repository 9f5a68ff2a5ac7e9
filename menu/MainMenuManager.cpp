#include "menu/MainMenuManager.h"

#include <algorithm>
#include <stdexcept>

#include "diagnostics/UsageEvents.h"
#include "effects/TemplateHolder.h"
#include "engine/Log.h"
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
    return {defaultCat,        secretCat,
            nextPlayerUI,      defaultNewSound,
            EmptySound,        origionalAudioManager,
            diskErrorConfigUI, diskErrorConfigTextUI};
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

namespace {
// The page that a menu state shows itself (the instruction page's tutorial panel aside).
engine::GameObject* pageOf(const MainMenuManager& m, Globals::menuTab state) {
    using T = Globals::menuTab;
    switch (state) {
    case T::instruction:
        return m.instructionMenuUI;
    case T::tips:
        return m.tipsMenuUI;
    case T::credits:
        return m.creditsMenuUI;
    case T::categories:
        return m.categoryUI;
    case T::help:
        return m.aboutMenuUI;
    case T::settings:
        return m.settingsMenuUI;
    case T::GameSetup:
        return m.GameSetupUI;
    case T::chooseCat:
        return m.chooseCatUI;
    case T::editCategory:
        return m.editCategoryUI;
    case T::main:
        return m.mainMenuUI;
    case T::playerMenu:
        return m.playerMenuUI;
    default:
        return nullptr;
    }
}
} // namespace

void MainMenuManager::updateUI() {
    // A page change that is still waiting would show its page over this one.
    pendingPage_.cancel();
    // The page that stays is not hidden: hiding it would end what runs on it (a recording
    // in its popup, a sequence of its rows).
    Panel staying = pageOf(*this, Globals::menuState);
    for (Panel p : {categoryUI, editCategoryUI, mainMenuUI, chooseCatUI, GameSetupUI, playerMenuUI,
                    aboutMenuUI, settingsMenuUI, instructionMenuUI, tipsMenuUI, creditsMenuUI,
                    gameLoopTutorialUI, chooseQuestionsUI})
        if (p != staying) show(p, false);
    musicOn();

    using T = Globals::menuTab;
    switch (Globals::menuState) {
    case T::instruction:
        show(instructionMenuUI);
        show(gameLoopTutorialUI);
        break;
    case T::tips:
        show(tipsMenuUI);
        break;
    case T::credits:
        show(creditsMenuUI);
        break;
    case T::categories:
        show(categoryUI);
        if (auto* t = templateOf(categoryUI)) setCategories(*t);
        break;
    case T::help:
        show(aboutMenuUI);
        break;
    case T::settings:
        InitializeAccuracySettings();
        show(numberOfSupportedCategoriesRestoreUI, false);
        show(restoreToDefaltsAffirmation, false);
        show(settingAffirmation, false);
        show(settingsMenuUI);
        break;
    case T::GameSetup: {
        show(GameSetupUI);
        auto& quiz = Globals::currentQuiz;
        if (!quiz) break;
        quiz->totalQuestions = static_cast<int32_t>(quiz->questionList.size());
        show(NumRandomQuestionsUI, Globals::chooseAll);
        show(gameSetupChooseQuestionsUI, !Globals::chooseAll);
        show(gameSetupRandomSoundsUI, !Globals::chooseAll);
        int32_t offered = quiz->totalQuestions;
        if (Globals::numRandomQuestions < offered) offered = Globals::numRandomQuestions;
        if (numQuestions) numQuestions->text = std::to_string(offered);
        break;
    }
    case T::chooseCat:
        show(chooseCatUI);
        Globals::chooseAll = false;
        show(GameSetupUI, false);
        if (auto* t = templateOf(chooseCatUI)) setCategories(*t);
        break;
    case T::editCategory:
        if (editCategoryUI) setCategoryList();
        break;
    case T::main:
        show(mainMenuUI);
        musicOn();
        clearCategories();
        break;
    case T::playerMenu:
        show(playerMenuUI);
        if (auto* ps =
                playerMenuUI ? playerMenuUI->getComponentInChildren<playerScript>(true) : nullptr)
            ps->setPlayerScreen();
        break;
    default: // disabled, playerNum, toRandom: no page
        break;
    }
}

// --- background music -------------------------------------------------------------

void MainMenuManager::musicOn() {
    if (music) music->TurnBackgroundAudioOn();
}

void MainMenuManager::musicOff() {
    if (music) music->TurnBackgroundAudioOff();
}

void MainMenuManager::showPageAfterRound(RoundHost::LeftFor next) {
    Globals::menuState =
        next == RoundHost::LeftFor::home ? Globals::menuTab::main : Globals::menuTab::chooseCat;
    updateUI();
}

void MainMenuManager::BackButton() {
    musicOn();
}

void MainMenuManager::DiskErrorsOff() {
    if (diskErrorSoundsUI) diskErrorSoundsUI->setActive(false);
    if (diskErrorConfigUI) diskErrorConfigUI->setActive(false);
}
