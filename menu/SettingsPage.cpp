// The settings page: accuracy and difficulty, and adding the default categories again.
#include "menu/SettingsPage.h"
#include "diagnostics/UsageEvents.h"
#include "menu/DiskErrorNotice.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MenuNavigation.h"
#include "store/CatalogEdits.h"
#include "store/CatalogLimits.h"
#include "store/GameState.h"
#include "store/SavedSoundLoader.h"

namespace {

// Writes as many titles as both lists allow, so surplus items keep their old title. The index is
// the enum's own number: if the current value is 1, the second item is selected, which is right
// only while the values are listed in enum order from 0.
template <class E>
void fillSelector(engine::HorizontalSelector* selector, const std::vector<E>& values, E current) {
    if (!selector) return;
    for (size_t i = 0; i < selector->items.size() && i < values.size(); ++i)
        selector->items[i].title = Globals::nameOf(values[i]);
    selector->index = static_cast<int>(current);
    selector->updateUI();
}

} // namespace

// The number and order of these choices must match the items of the selectors, since enumChange()
// turns an item's index back into the enum value without a range check.
void SettingsPage::InitializeAccuracySettings() {
    using A = Globals::Accuracy;
    using D = Globals::Difficulty;
    fillSelector<A>(accuracySelector, {A::Basic, A::Standard, A::Detailed}, Globals::accuracy);
    fillSelector<D>(difficultySelector, {D::Easy, D::Medium, D::Hard}, Globals::difficulty);
}

// Nothing takes effect here: the choice waits in the possibleSwitch fields until
// saveAccuracySettings() copies it. Both selectors are required.
void SettingsPage::enumChange() {
    possibleSwitchAccuracy = static_cast<Globals::Accuracy>(accuracySelector->index);
    possibleSwitchDifficulty = static_cast<Globals::Difficulty>(difficultySelector->index);
}

// Reads the selectors itself, so it does not depend on an earlier change event. Globals is updated
// first and is not rolled back when the save fails; the failure is only reported.
void SettingsPage::saveAccuracySettings() {
    enumChange();
    Globals::accuracy = possibleSwitchAccuracy;
    Globals::difficulty = possibleSwitchDifficulty;
    diskError::show(GameState().SaveGameSettings());
}

void SettingsPage::confirmSettings() {
    settingAffirmation->setActive(true);
}

// Each visit begins from the settings in force, not from what was last picked, and with the limit
// notice and both confirmations closed.
void SettingsPage::show() {
    InitializeAccuracySettings();
    for (Panel p :
         {numberOfSupportedCategoriesRestoreUI, restoreToDefaltsAffirmation, settingAffirmation})
        if (p) p->setActive(false);
    if (auto* page = page_) page->setActive(true);
}

// Leaves without saving: a choice not yet saved stays out of Globals and is overwritten at the
// next show().
void SettingsPage::exitSettings() {
    numberOfSupportedCategoriesRestoreUI->setActive(false);
    restoreToDefaltsAffirmation->setActive(false);
    page_->setActive(false);
    settingAffirmation->setActive(false);
    nav_.showPage(Globals::menuTab::main);
}

// The limit is tested when the user asks, so a full catalog never gets as far as the confirmation.
void SettingsPage::confirmRestoreToDefalts() {
    if (limits::catalogFull(catalog_.size())) {
        numberOfSupportedCategoriesRestoreUI->setActive(true);
        return;
    }
    // Hiding it first reopens the confirmation afresh even if it was already showing.
    restoreToDefaltsAffirmation->setActive(false);
    restoreToDefaltsAffirmation->setActive(true);
}

void SettingsPage::disableRestoreToDefalts() {
    restoreToDefaltsAffirmation->setActive(false);
}

void SettingsPage::restoreDefaultSounds() {
    restoreToDefaltsAffirmation->setActive(false);
    // The restore waits until the stored sounds are attached, and says so.
    if (SavedSoundLoader::loading()) {
        // The notice is optional; without it the restore still waits, only silently.
        if (nav_.loading) nav_.loading->show();
        // Runs on the menu's component, so the wait does not depend on the settings panel staying
        // open.
        nav_.owner().startSequence(restoreWhenLoaded());
    } else {
        restoreDefaultSoundsNow();
    }
}

// By the time the wait ends the user may have edited the catalog; the restore takes it as it is
// then.
engine::Sequence SettingsPage::restoreWhenLoaded() {
    co_await engine::waitWhile([] { return SavedSoundLoader::loading(); });
    restoreDefaultSoundsNow();
}

// A result with an empty why shows no panel. The usage event counts the attempt, so it follows a
// failed save as well.
void SettingsPage::restoreDefaultSoundsNow() {
    diskError::show(catalogEdits::restoreDefaultSounds(catalog_, Globals::defaultCat.get()));
    usage::send(usage::restore);
}
