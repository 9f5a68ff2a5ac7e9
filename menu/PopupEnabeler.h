#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ui.h"

// The name popup of a category's edit page.
class PopupEnabeler : public engine::ComponentBase<PopupEnabeler> {
  public:
    engine::GameObject* popUP = nullptr;
    engine::InputField* inputReciever = nullptr;

    void awake() override; // binds the rename and popup controls
    void onDisable() override;

    void enablePopDelayed();
    void enablePop();
    void inputName();
    void saveCatName();
    void disablePop();

  private:
    engine::Sequence delayedPop(engine::FlagGuard mutex);
    void showAfresh();
};
