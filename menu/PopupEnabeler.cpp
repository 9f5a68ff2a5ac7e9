/*
 * Opens, fills and closes the popup that renames the edited category. Both opening presses end in
 * showAfresh(), one at once and the other after half a second, with a guard on
 * Globals::globalMutex held meanwhile. Saving hands the typed name to the edit page and leaves the
 * popup open; disablePop() closes it.
 */
#include "menu/PopupEnabeler.h"
#include "state/ControlGuards.h"

#include "menu/CategorySoundsPage.h"
#include "menu/ControlBinding.h"

void PopupEnabeler::awake() {
    auto& page = gameObject();
    binding::onPress(page, "enablePopDelayed", [this] { enablePopDelayed(); });
    binding::onPress(page, "enablePop", [this] { enablePop(); });
    binding::onPress(page, "saveCatName", [this] { saveCatName(); });
    binding::onPress(page, "disablePop", [this] { disablePop(); });
}

void PopupEnabeler::onDisable() {
    // Otherwise the popup would still be open when its page is shown again.
    if (popUP) popUP->setActive(false);
}

// The popup opens afresh, showing the category's current name.
void PopupEnabeler::showAfresh() {
    if (!popUP) return;
    // Switching it off first makes an already open popup start over.
    popUP->setActive(false);
    popUP->setActive(true);
    inputName();
}

void PopupEnabeler::enablePopDelayed() {
    startSequence(delayedPop(ControlGuards::handOn(Globals::globalMutex)));
}

// The guard comes in as a parameter, so it is held from the press until the popup is up.
engine::Sequence PopupEnabeler::delayedPop(engine::FlagGuard mutex) {
    co_await engine::waitSeconds(0.5);
    showAfresh();
    mutex.clear();
}

void PopupEnabeler::enablePop() {
    showAfresh();
}

void PopupEnabeler::inputName() {
    // With no category being edited, the field keeps its text.
    if (!sounds || !sounds->editedSubsection || !inputReciever) return;
    inputReciever->text = sounds->editedSubsection->catName;
    inputReciever->fontSize = 25;
    sounds->initializeCatName();
}

void PopupEnabeler::saveCatName() {
    if (!inputReciever) return;
    // The fallback is written into the field itself, so the user sees the name that is saved.
    if (inputReciever->text.empty()) inputReciever->text = "Untitled";
    if (sounds) sounds->updateCatName(inputReciever->text);
}

void PopupEnabeler::disablePop() {
    if (popUP) popUP->setActive(false);
}
