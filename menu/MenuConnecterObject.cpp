/*
 * Turns the press of a tab button into a delayed menu change. setMenu() takes a guard on
 * Globals::globalMutexStart and moves it into the transition, which waits 1.2 seconds, acts on the
 * tab and clears the guard. With a menu set, the transition is its one pending page change and a
 * later change can cancel it; otherwise it runs on this object.
 */
#include "menu/MenuConnecterObject.h"
#include "state/ControlGuards.h"

#include "engine/Ui.h"
#include "menu/MainMenuManager.h"
#include "menu/playerScript.h"

void MenuConnecterObject::awake() {
    if (auto* b = gameObject().getComponent<engine::Button>()) b->onClick = [this] { setMenu(); };
}

void MenuConnecterObject::setMenu() {
    auto transition = menuTransition(ControlGuards::handOn(Globals::globalMutexStart));
    if (menu)
        menu->changePageLater(*this, std::move(transition));
    else
        startSequence(std::move(transition));
}

engine::Sequence MenuConnecterObject::menuTransition(engine::FlagGuard start) {
    if (menu) menu->musicOn();
    co_await engine::waitSeconds(1.2);
    using T = Globals::menuTab;
    // playerNum and toRandom have no row in the page table, so they are handled here and
    // Globals::menuState keeps its value.
    if (tab == T::playerNum) {
        if (menu && menu->players) menu->players->setPlayerScreen();
    } else if (tab == T::toRandom) {
        if (ChooseQuestions) ChooseQuestions->setActive(false);
        if (menu) {
            menu->setup.ClearChooseQuestions();
            menu->GameSetupUI->setActive(true);
            menu->setup.gameSetupChooseQuestionsUI->setActive(true);
            menu->setup.gameSetupRandomSoundsUI->setActive(true);
        }
    } else {
        if (menu) menu->showPage(tab);
    }
    start.clear();
}
