/*
 * Puts the words of a failed save on the shared disk-error panel and reads them back; the two
 * result overloads pass on only a failure, so a success leaves the panel as it was.
 */
#include "menu/DiskErrorNotice.h"

#include "engine/Object.h"
#include "engine/Ui.h"
#include "state/Globals.h"
#include "store/CatalogEdits.h"
#include "store/GameState.h"

namespace diskError {

void show(const std::string& why) {
    if (auto* panel = Globals::diskErrorConfigUI.get()) panel->setActive(true);
    if (auto* label = Globals::diskErrorConfigTextUI.get()) label->text = why;
}

void show(const SaveResult& result) {
    if (!result) show(result.why);
}

void show(const catalogEdits::Result& edit) {
    if (!edit.why.empty()) show(edit.why);
}

std::string text() {
    auto* label = Globals::diskErrorConfigTextUI.get();
    return label ? label->text : std::string();
}

} // namespace diskError
