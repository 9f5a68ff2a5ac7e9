#include "menu/SubsectionUI.h"

#include "engine/Ui.h"
#include "menu/ControlBinding.h"
#include "menu/MainMenuManager.h"

void SubsectionUI::awake() {
    auto& tile = gameObject();
    binding::onToggle(tile, "toggle", [this](bool) { toggle(); });
    binding::onPress(tile, "editPage", [this] { editPage(); });
    binding::onPress(tile, "chooseSub", [this] { chooseSub(); });
    binding::onPress(tile, "chooseAll", [this] { chooseAll(); });
}

void SubsectionUI::toggle() {
    toggleOn = !toggleOn;
}

void SubsectionUI::toggleOff() {
    for (auto* t : gameObject().getComponentsInChildren<engine::Toggle>(true))
        if (t->operation == "toggle") t->isOn = false;
    toggleOn = false;
}

void SubsectionUI::editPage() {
    if (Globals::globalMutex) return;
    Globals::globalMutex = true; // released by the edit page's wait
    if (auto* m = MainMenuManager::find()) m->editCatagory(subsec);
}

void SubsectionUI::chooseSub() {
    if (Globals::globalMutexStart || Globals::globalMutex) return;
    Globals::globalMutexStart = true; // both released by the set-up page's wait
    Globals::globalMutex = true;
    auto pool = std::make_shared<Subsection>();
    if (subsec) pool->questionList = subsec->questionList;
    if (auto* m = MainMenuManager::find()) m->enterSetup(pool);
}

void SubsectionUI::chooseAll() {
    if (Globals::globalMutexStart || Globals::globalMutex) return;
    Globals::globalMutexStart = true;
    Globals::globalMutex = true;
    subsec = std::make_shared<Subsection>();
    Globals::chooseAll = true;
    auto* m = MainMenuManager::find();
    if (m) {
        const bool hard = Globals::difficulty == Globals::Difficulty::Hard;
        for (auto& cat : m->subsec)
            for (auto& q : cat->questionList)
                if (hard || q->difficulty == Globals::Difficulty::Easy)
                    subsec->questionList.push_back(q);
        m->enterSetup(subsec);
    }
}
