#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "state/Globals.h"

class MainMenuManager;

// A tab button of the menu: switches to its page after a short pause.
class MenuConnecterObject : public engine::ComponentBase<MenuConnecterObject> {
  public:
    Globals::menuTab tab = Globals::menuTab::main;
    engine::Ref<MainMenuManager> menu; // whose page it shows (set where the button is built)
    engine::GameObject* ChooseQuestions = nullptr; // closed by a button whose tab is toRandom

    void awake() override; // binds the button on this object

    void setMenu();

  private:
    engine::Sequence menuTransition(engine::FlagGuard start);
};
