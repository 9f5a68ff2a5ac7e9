#include "menu/SubsectionUI.h"

#include "engine/Ui.h"
#include "menu/ControlBinding.h"
#include "state/Globals.h"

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
    // The press took both guards; the edit page's wait holds them on and releases them.
    if (openCategory) openCategory(subsec);
}

void SubsectionUI::chooseSub() {
    // The press took both guards; the set-up page's wait holds them on and releases them.
    if (!setUpGame) return;
    auto pool = std::make_shared<Subsection>();
    // The round names the category it plays.
    if (subsec) {
        pool->catName = subsec->catName;
        pool->questionList = subsec->questionList;
    }
    setUpGame(pool);
}

void SubsectionUI::chooseAll() {
    if (!setUpGame || !catalog) return;
    subsec = std::make_shared<Subsection>();
    Globals::chooseAll = true;
    const bool hard = Globals::difficulty == Globals::Difficulty::Hard;
    for (auto& cat : *catalog)
        for (auto& q : cat->questionList)
            if (hard || q->difficulty == Globals::Difficulty::Easy)
                subsec->questionList.push_back(q);
    setUpGame(subsec);
}
