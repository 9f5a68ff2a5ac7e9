/*
 * Ties a sound row's controls to its own flag and to two callbacks; a press whose callback is
 * unset does nothing.
 */
#include "menu/QuestionUI.h"

#include "menu/ControlBinding.h"

void QuestionUI::awake() {
    auto& row = gameObject();
    binding::onToggle(row, "toggleChange", [this](bool) { toggleChange(); });
    binding::onPress(row, "callEdit", [this] { callEdit(); });
    binding::onPress(row, "saveAndCloseEditablePopUp", [this] { callSave(); });
}

// Flips the flag and ignores the toggle's reported value, so the two agree only if they start
// alike.
void QuestionUI::toggleChange() {
    toggleOn = !toggleOn;
}

void QuestionUI::callEdit() {
    if (openEditor) openEditor(questionRef);
}

void QuestionUI::callSave() {
    if (save) save();
}
