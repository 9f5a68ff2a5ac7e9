#include "menu/QuestionUI.h"

#include "menu/ControlBinding.h"
#include "menu/MainMenuManager.h"

void QuestionUI::awake() {
    auto& row = gameObject();
    binding::onToggle(row, "toggleChange", [this](bool) { toggleChange(); });
    binding::onPress(row, "callEdit", [this] { callEdit(); });
    binding::onPress(row, "saveAndCloseEditablePopUp", [this] { callSave(); });
}

void QuestionUI::toggleChange() {
    toggleOn = !toggleOn;
}

void QuestionUI::callEdit() {
    if (auto* m = MainMenuManager::find()) m->sounds.openEditablePopUp(questionRef);
}

void QuestionUI::callSave() {
    if (auto* m = MainMenuManager::find()) m->sounds.saveAndCloseEditablePopUp();
}
