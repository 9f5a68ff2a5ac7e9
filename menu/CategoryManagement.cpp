// The categories page: tiles, adding, merging, deleting and renaming categories.
#include <algorithm>

#include "diagnostics/UsageEvents.h"
#include "engine/Random.h"
#include "menu/DiskErrorNotice.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MainMenuManager.h"
#include "menu/SubsectionUI.h"
#include "store/CatalogEdits.h"

namespace {

// A category's selection lives on its tile.
bool selected(const Subsection& s) {
    // Both lookups may fail: with no tile or no SubsectionUI the answer is false, and callers of
    // chosenCategories rely on that when they use the tile unchecked.
    auto* tile = s.boundUI.get();
    if (!tile) return false;
    auto* ui = tile->getComponent<SubsectionUI>();
    return ui && ui->toggleOn;
}

// The categories whose tiles are selected, in the catalog's order.
catalogEdits::Categories
chosenCategories(const std::vector<std::shared_ptr<Subsection>>& categories) {
    // A copy of the pointers, not a view of the catalog, so it stays valid while the edits below
    // add or erase entries.
    catalogEdits::Categories chosen;
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(chosen),
                 [](const auto& cat) { return selected(*cat); });
    return chosen;
}

// The sounds of the chosen categories.
std::vector<std::shared_ptr<question>> soundsOf(const catalogEdits::Categories& categories) {
    // Gathers the sounds category by category, in the order chosen, for the loading check made
    // before a merge or a deletion.
    std::vector<std::shared_ptr<question>> sounds;
    for (auto& cat : categories)
        sounds.insert(sounds.end(), cat->questionList.begin(), cat->questionList.end());
    return sounds;
}

engine::Color randomTileColor() {
    // Drawn one by one so that the same random sequence yields the same colour; only the fixed
    // alpha is shared by all tiles.
    float r = engine::Random::value();
    float g = engine::Random::value();
    float b = engine::Random::value();
    return engine::Color{r, g, b, 0.5f};
}

} // namespace

void MainMenuManager::showCategoriesPage() {
    show(categoryUI);
    // The page is shown first and its tiles follow. With no template found, the tiles already
    // there remain.
    if (auto* t = templateOf(categoryUI)) setCategories(*t);
}

void MainMenuManager::addCat() {
    // A press that arrives while another operation holds the flag is dropped, not queued. The test
    // has to come before the guard below, which sets the same flag.
    if (Globals::globalMutex) return;
    engine::FlagGuard guard = engine::FlagGuard::set(Globals::globalMutex);
    // Success and a failed save take the same way on: the result goes to the error panel and the
    // page is shown anew. Only a full catalog returns early, with its notice.
    const auto r = catalogEdits::addCat(subsec, "Untitled", randomTileColor());
    if (r.outcome == catalogEdits::Outcome::catalogFull) {
        numberOfSupportedCategoriesUI->setActive(true);
        return;
    }
    diskError::show(r);
    clearCategories();
    showPage(Globals::menuTab::categories);
}

std::shared_ptr<Subsection> MainMenuManager::addCat(const std::string& catName,
                                                    engine::Color catColor) {
    // Takes no guard, checks no limit and saves nothing; the category goes straight to the front
    // of the list and the caller gets the shared pointer to work on.
    auto cat = std::make_shared<Subsection>();
    cat->catName = catName;
    cat->catColor = catColor;
    subsec.insert(subsec.begin(), cat);
    if (auto* t = templateOf(categoryUI)) makeTile(*t, cat);
    return cat;
}

void MainMenuManager::mergeCategories() {
    using catalogEdits::Outcome;
    // Closed before the flag is tested, so the deletion question disappears even when the merge
    // itself is then dropped.
    confirmDeleteCategories->setActive(false);
    if (Globals::globalMutex) return;
    engine::FlagGuard guard = engine::FlagGuard::set(Globals::globalMutex);
    // Taken before any tile is touched, as clearing the tiles would lose the selection.
    const auto chosen = chosenCategories(subsec);
    // Refusals return here, before the catalog is edited, and the tiles stay selected so that the
    // choice can be corrected.
    switch (catalogEdits::canMerge(subsec, chosen)) {
    case Outcome::catalogFull:
        numberOfSupportedCategoriesUI->setActive(true);
        return;
    case Outcome::nothingChosen:
        mustSelectCategoriesToMergeUI->setActive(true);
        return;
    case Outcome::categoryFull:
        numberOfSupportedSoundsInCategoryMergeUI->setActive(true);
        return;
    default:
        break;
    }
    // A merge copies the sounds with their clips and references: all must be attached.
    if (LoadingSoundsNotice::holdsBack(soundsOf(chosen))) return;
    const auto r = catalogEdits::mergeCategories(subsec, chosen, randomTileColor());
    // Needs the tiles alive, so it comes before clearCategories. Each chosen category has passed
    // selected(), which is why neither pointer is tested.
    for (auto& cat : chosen)
        cat->boundUI->getComponent<SubsectionUI>()->toggleOff();
    diskError::show(r);
    clearCategories();
    showPage(Globals::menuTab::categories);
    usage::send(usage::merge);
}

void MainMenuManager::removeCategories() {
    // Unlike in mergeCategories, the flag is tested before the questions close: a dropped press
    // leaves both on screen.
    if (Globals::globalMutex) return;
    engine::FlagGuard guard = engine::FlagGuard::set(Globals::globalMutex);
    confirmDeleteCategories->setActive(false);
    confirmPopUp->setActive(false);
    const auto chosen = chosenCategories(subsec);
    if (LoadingSoundsNotice::holdsBack(soundsOf(chosen))) return;

    const auto r = catalogEdits::removeCategories(subsec, chosen);
    // With nothing selected the tiles are left alone and no rebuild happens.
    if (r.outcome == catalogEdits::Outcome::nothingChosen) return;
    for (auto& cat : chosen) {
        // Destroy comes before reset, since reset gives up the only reference used here to reach
        // the tile. The rebuild below walks the catalog, which no longer lists these categories.
        cat->boundUI->destroy();
        cat->boundUI.reset();
    }
    diskError::show(r);
    if (auto* t = templateOf(categoryUI)) setCategories(*t);
}

void MainMenuManager::askDeleteCategories() {
    confirmDeleteCategories->setActive(true);
}

void MainMenuManager::confirmNoDelete() {
    confirmDeleteCategories->setActive(false);
    sounds.confirmDeleteSound->setActive(false);
}

void MainMenuManager::MergeWarningsOff() {
    mustSelectCategoriesToMergeUI->setActive(false);
    numberOfSupportedSoundsInCategoryMergeUI->setActive(false);
}

// One handler closes the limit notices of the categories, settings, sounds and setup parts,
// whichever is open. None is tested for null, so all six panels must be set before it is called.
void MainMenuManager::tooManyError() {
    for (Panel p :
         {numberOfSupportedCategoriesUI, settings.numberOfSupportedCategoriesRestoreUI,
          numberOfSupportedSoundsInCategoryMergeUI, sounds.numberOfSupportedSoundsInCategoryAddUI,
          mustSelectCategoriesToMergeUI, setup.numberSoundsSuportedRandomUI})
        p->setActive(false);
}

// Clears the selection where it is kept, on the tiles; categories without one are passed over.
void MainMenuManager::turnOff() {
    for (auto& cat : subsec)
        if (auto* tile = cat->boundUI.get())
            if (auto* ui = tile->getComponent<SubsectionUI>()) ui->toggleOff();
}

void MainMenuManager::exitCat() {
    // Clears while still on this page, so the main page opens with no category tiles left behind.
    clearCategories();
    showPage(Globals::menuTab::main);
}
