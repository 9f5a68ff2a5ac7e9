// The categories page: tiles, adding, merging and deleting categories.
#include <algorithm>

#include "diagnostics/UsageEvents.h"
#include "engine/Random.h"
#include "menu/CategoriesPage.h"
#include "menu/CategorySoundsPage.h"
#include "menu/DiskErrorNotice.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MenuNavigation.h"
#include "menu/SubsectionUI.h"
#include "state/ControlGuards.h"
#include "store/CatalogEdits.h"

namespace {

// A category's selection lives on its tile.
bool selected(const Subsection& s) {
    // A category with no tile, or with a tile lacking SubsectionUI, counts as unselected, so
    // anything returned by chosenCategories has both.
    auto* tile = s.boundUI.get();
    if (!tile) return false;
    auto* ui = tile->getComponent<SubsectionUI>();
    return ui && ui->toggleOn;
}

// The categories whose tiles are selected, in the catalog's order.
catalogEdits::Categories
chosenCategories(const std::vector<std::shared_ptr<Subsection>>& categories) {
    // Holds shared pointers, so a chosen category outlives its removal from the catalog and its
    // tile can still be cleaned up afterwards.
    catalogEdits::Categories chosen;
    std::copy_if(categories.begin(), categories.end(), std::back_inserter(chosen),
                 [](const auto& cat) { return selected(*cat); });
    return chosen;
}

// The sounds of the chosen categories.
std::vector<std::shared_ptr<question>> soundsOf(const catalogEdits::Categories& categories) {
    // Flattened into one list because the loading check takes sounds, not categories; empty
    // categories add nothing.
    std::vector<std::shared_ptr<question>> sounds;
    for (auto& cat : categories)
        sounds.insert(sounds.end(), cat->questionList.begin(), cat->questionList.end());
    return sounds;
}

engine::Color randomTileColor() {
    // One statement a channel keeps the draw order fixed at red, green, blue. The alpha is not
    // random.
    float r = engine::Random::value();
    float g = engine::Random::value();
    float b = engine::Random::value();
    return engine::Color{r, g, b, 0.5f};
}

} // namespace

void CategoriesPage::show() {
    // page_ refers to the menu's own pointer, so its current value is read here and may be null.
    // Without a template the tiles stay as they are.
    if (auto* page = page_) page->setActive(true);
    if (auto* t = MenuNavigation::templateOf(page_)) setCategories(*t);
}

engine::GameObject& CategoriesPage::makeTile(engine::GameObject& tileTemplate,
                                             const std::shared_ptr<Subsection>& cat) {
    // The copy goes under the template's parent, beside the other tiles. It is switched on last,
    // once its name, colour and category are in place, because setCategories leaves the template
    // itself hidden.
    auto tile = engine::GameObject::instantiate(tileTemplate, tileTemplate.parent());
    if (auto* input = tile->getComponentInChildren<engine::InputField>(true))
        input->text = cat->catName;
    if (auto* image = tile->getComponent<engine::Image>()) image->color = cat->catColor;
    if (auto* ui = tile->getComponent<SubsectionUI>()) ui->subsec = cat;
    // Registered here so that clearCategories can find the tile later; a tile left out would stay
    // on the page.
    tiles_.add(*tile, cat);
    tile->setActive(true);
    return *tile;
}

// Old tiles go before new ones are built, otherwise each category would show twice. The selection
// goes with them, so callers that need it read chosenCategories first.
void CategoriesPage::setCategories(engine::GameObject& tileTemplate) {
    tileTemplate.setActive(false);
    clearCategories();
    for (auto& cat : catalog_)
        makeTile(tileTemplate, cat);
}

void CategoriesPage::clearCategories() {
    tiles_.clear();
}

void CategoriesPage::addCat() {
    const auto r = catalogEdits::addCat(catalog_, "Untitled", randomTileColor());
    // A full catalog leaves the page and its tiles untouched. Other outcomes fall through to the
    // error panel and a rebuilt page.
    if (r.outcome == catalogEdits::Outcome::catalogFull) {
        numberOfSupportedCategoriesUI->setActive(true);
        return;
    }
    diskError::show(r);
    clearCategories();
    nav_.showPage(Globals::menuTab::categories);
}

std::shared_ptr<Subsection> CategoriesPage::addCat(const std::string& catName,
                                                   engine::Color catColor) {
    // Works on the list directly instead of through catalogEdits, so no limit is checked and no
    // outcome is reported. Only the new tile is built; the existing ones and their selection stay.
    auto cat = std::make_shared<Subsection>();
    cat->catName = catName;
    cat->catColor = catColor;
    catalog_.insert(catalog_.begin(), cat);
    if (auto* t = MenuNavigation::templateOf(page_)) makeTile(*t, cat);
    return cat;
}

void CategoriesPage::closeDeleteQuestion() {
    confirmDeleteCategories->setActive(false);
}

void CategoriesPage::mergeCategories() {
    using catalogEdits::Outcome;
    // Read once, up front: the checks, the merge and the clean-up below must all work on the same
    // choice, and it is lost when the tiles are cleared.
    const auto chosen = chosenCategories(catalog_);
    // Asked before anything changes, so each refusal shows its own notice and returns with the
    // catalog and the selection intact.
    switch (catalogEdits::canMerge(catalog_, chosen)) {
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
    if (LoadingSoundsNotice::holdsBack(nav_.loading, soundsOf(chosen))) return;
    const auto r = catalogEdits::mergeCategories(catalog_, chosen, randomTileColor());
    // Must run before clearCategories takes the tiles away. The pointers go unchecked because
    // selected() passed only categories that have a tile with a SubsectionUI.
    for (auto& cat : chosen)
        cat->boundUI->getComponent<SubsectionUI>()->toggleOff();
    diskError::show(r);
    clearCategories();
    nav_.showPage(Globals::menuTab::categories);
    usage::send(usage::merge);
}

void CategoriesPage::removeCategories() {
    // Both questions close first, so they are gone even when the deletion stops below because
    // sounds are loading or nothing is selected.
    confirmDeleteCategories->setActive(false);
    confirmPopUp_->setActive(false);
    const auto chosen = chosenCategories(catalog_);
    if (LoadingSoundsNotice::holdsBack(nav_.loading, soundsOf(chosen))) return;

    const auto r = catalogEdits::removeCategories(catalog_, chosen);
    if (r.outcome == catalogEdits::Outcome::nothingChosen) return;
    // These categories have left the catalog, so setCategories will not visit them again; the tile
    // is destroyed and the reference to it dropped here, while chosen still keeps them alive.
    for (auto& cat : chosen) {
        cat->boundUI->destroy();
        cat->boundUI.reset();
    }
    diskError::show(r);
    if (auto* t = MenuNavigation::templateOf(page_)) setCategories(*t);
}

void CategoriesPage::askDeleteCategories() {
    confirmDeleteCategories->setActive(true);
}

void CategoriesPage::confirmNoDelete() {
    confirmDeleteCategories->setActive(false);
    sounds_.confirmDeleteSound->setActive(false);
}

// Closes two of the three notices a merge can raise; numberOfSupportedCategoriesUI is left as it
// is.
void CategoriesPage::MergeWarningsOff() {
    mustSelectCategoriesToMergeUI->setActive(false);
    numberOfSupportedSoundsInCategoryMergeUI->setActive(false);
}

// Deselects all categories. One without a tile has no selection to clear and is skipped.
void CategoriesPage::turnOff() {
    for (auto& cat : catalog_)
        if (auto* tile = cat->boundUI.get())
            if (auto* ui = tile->getComponent<SubsectionUI>()) ui->toggleOff();
}

void CategoriesPage::exitCat() {
    // Tiles go before the page changes, so none are left over when another page shows categories.
    clearCategories();
    nav_.showPage(Globals::menuTab::main);
}
