// The settings page: accuracy and difficulty, and adding the default categories again.
#include "diagnostics/UsageEvents.h"
#include "menu/DiskErrorNotice.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MainMenuManager.h"
#include "store/CatalogEdits.h"
#include "store/CatalogLimits.h"
#include "store/GameState.h"
#include "store/SavedSoundLoader.h"

namespace {

// Titles go only to items that exist: a selector with two items and three values gets two titles.
// The current value doubles as the index, so the values must be listed in the order of their enum
// numbers, starting at 0.
template <class E>
void fillSelector(engine::HorizontalSelector* selector, const std::vector<E>& values, E current) {
    if (!selector) return;
    for (size_t i = 0; i < selector->items.size() && i < values.size(); ++i)
        selector->items[i].title = Globals::nameOf(values[i]);
    selector->index = static_cast<int>(current);
    selector->defaultIndex = static_cast<int>(current);
    // Comes last, so that the selector draws the new titles and index.
    selector->updateUI();
}

} // namespace

// enumChange() casts the selector's index straight back to the enum, so changing the order of
// these lists would save a different choice from the one shown.
void MainMenuManager::InitializeAccuracySettings() {
    using A = Globals::Accuracy;
    using D = Globals::Difficulty;
    fillSelector<A>(accuracySelector, {A::Basic, A::Standard, A::Detailed}, Globals::accuracy);
    fillSelector<D>(difficultySelector, {D::Easy, D::Medium, D::Hard}, Globals::difficulty);
}

// Copies the choice into the pending fields only; the game's settings stay as they are until the
// save. Both selectors must be set here, although fillSelector() accepts a missing one.
void MainMenuManager::enumChange() {
    possibleSwitchAccuracy = static_cast<Globals::Accuracy>(accuracySelector->index);
    possibleSwitchDifficulty = static_cast<Globals::Difficulty>(difficultySelector->index);
}

// The selectors are read again first, so what is saved is what they show now. The shared settings
// change before the save, so if it fails the new values still hold for this run and the disk-error
// panel opens.
void MainMenuManager::saveAccuracySettings() {
    enumChange();
    Globals::accuracy = possibleSwitchAccuracy;
    Globals::difficulty = possibleSwitchDifficulty;
    diskError::show(GameState().SaveGameSettings());
}

void MainMenuManager::confirmSettings() {
    settingAffirmation->setActive(true);
}

// Refilling the selectors from the shared settings drops a choice left unsaved on an earlier
// visit. The notices are closed before the page opens, so none left over shows on it.
void MainMenuManager::showSettingsPage() {
    InitializeAccuracySettings();
    show(numberOfSupportedCategoriesRestoreUI, false);
    show(restoreToDefaltsAffirmation, false);
    show(settingAffirmation, false);
    show(settingsMenuUI);
}

void MainMenuManager::exitSettings() {
    numberOfSupportedCategoriesRestoreUI->setActive(false);
    restoreToDefaltsAffirmation->setActive(false);
    settingsMenuUI->setActive(false);
    settingAffirmation->setActive(false);
    showPage(Globals::menuTab::main);
}

void MainMenuManager::confirmRestoreToDefalts() {
    // Checked before asking, so with a full catalog the user gets the limit notice and no
    // confirmation.
    if (limits::catalogFull(subsec.size())) {
        numberOfSupportedCategoriesRestoreUI->setActive(true);
        return;
    }
    restoreToDefaltsAffirmation->setActive(false);
    restoreToDefaltsAffirmation->setActive(true);
}

void MainMenuManager::disableRestoreToDefalts() {
    restoreToDefaltsAffirmation->setActive(false);
}

void MainMenuManager::restoreDefaultSounds() {
    // Closed on both paths, so the question is gone while the restore waits.
    restoreToDefaltsAffirmation->setActive(false);
    // The restore waits until the stored sounds are attached, and says so.
    if (SavedSoundLoader::loading()) {
        LoadingSoundsNotice::show();
        startSequence(restoreWhenLoaded());
    } else {
        restoreDefaultSoundsNow();
    }
}

engine::Sequence MainMenuManager::restoreWhenLoaded() {
    // The catalog is handed over only after the wait, so the restore works on its state at that
    // time and not at the press.
    co_await engine::waitWhile([] { return SavedSoundLoader::loading(); });
    restoreDefaultSoundsNow();
}

void MainMenuManager::restoreDefaultSoundsNow() {
    diskError::show(catalogEdits::restoreDefaultSounds(subsec, Globals::defaultCat.get()));
    // Sent whether or not the restore's save succeeded.
    usage::send(usage::restore);
}
