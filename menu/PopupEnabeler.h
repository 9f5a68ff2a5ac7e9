#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ui.h"

class CategorySoundsPage;

// The name popup of a category's edit page.
class PopupEnabeler : public engine::ComponentBase<PopupEnabeler> {
  public:
    engine::GameObject* popUP = nullptr;
    engine::InputField* inputReciever = nullptr;
    // The page whose category the popup names (set where the page is built).
    CategorySoundsPage* sounds = nullptr;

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
