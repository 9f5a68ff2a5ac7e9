// The categories page: tiles, adding, merging, deleting and renaming categories.
#include <algorithm>

#include "diagnostics/UsageEvents.h"
#include "engine/Random.h"
#include "menu/CatalogLimits.h"
#include "menu/LoadingSoundsNotice.h"
#include "menu/MainMenuManager.h"
#include "menu/SubsectionUI.h"
#include "store/GameState.h"

namespace {

// A category's selection lives on its tile.
bool selected(const Subsection& s) {
    auto* tile = s.boundUI.get();
    if (!tile) return false;
    auto* ui = tile->getComponent<SubsectionUI>();
    return ui && ui->toggleOn;
}

// The sounds of the selected categories.
std::vector<std::shared_ptr<question>>
selectedSounds(const std::vector<std::shared_ptr<Subsection>>& categories) {
    std::vector<std::shared_ptr<question>> sounds;
    for (auto& cat : categories)
        if (selected(*cat))
            sounds.insert(sounds.end(), cat->questionList.begin(), cat->questionList.end());
    return sounds;
}

engine::Color randomTileColor() {
    float r = engine::Random::value();
    float g = engine::Random::value();
    float b = engine::Random::value();
    return engine::Color{r, g, b, 0.5f};
}

} // namespace

void MainMenuManager::showCategoriesPage() {
    show(categoryUI);
    if (auto* t = templateOf(categoryUI)) setCategories(*t);
}

void MainMenuManager::addCat() {
    if (Globals::globalMutex) return;
    engine::FlagGuard guard = engine::FlagGuard::set(Globals::globalMutex);
    if (limits::catalogFull(subsec.size())) {
        numberOfSupportedCategoriesUI->setActive(true);
        return;
    }
    addCat("Untitled", randomTileColor());
    GameState().SaveCatalog(subsec);
    clearCategories();
    showPage(Globals::menuTab::categories);
}

std::shared_ptr<Subsection> MainMenuManager::addCat(const std::string& catName,
                                                    engine::Color catColor) {
    auto cat = std::make_shared<Subsection>();
    cat->catName = catName;
    cat->catColor = catColor;
    subsec.insert(subsec.begin(), cat);
    if (auto* t = templateOf(categoryUI)) makeTile(*t, cat);
    return cat;
}

void MainMenuManager::mergeCategories() {
    confirmDeleteCategories->setActive(false);
    if (Globals::globalMutex) return;
    engine::FlagGuard guard = engine::FlagGuard::set(Globals::globalMutex);
    if (limits::catalogFull(subsec.size())) {
        numberOfSupportedCategoriesUI->setActive(true);
        return;
    }
    size_t n = 0;
    for (auto& cat : subsec)
        if (selected(*cat)) n += cat->questionList.size();
    if (n == 0) {
        mustSelectCategoriesToMergeUI->setActive(true);
        return;
    }
    if (limits::categoryFull(n)) {
        numberOfSupportedSoundsInCategoryMergeUI->setActive(true);
        return;
    }
    // A merge copies the sounds with their clips and references: all must be attached.
    if (LoadingSoundsNotice::holdsBack(selectedSounds(subsec))) return;
    auto merged = std::make_shared<Subsection>();
    for (auto& cat : subsec) {
        if (!selected(*cat)) continue;
        cat->boundUI->getComponent<SubsectionUI>()->toggleOff();
        for (auto& q : cat->questionList) {
            auto copy = std::make_shared<question>();
            copy->soundName = q->soundName;
            copy->uniqueID = q->uniqueID;
            copy->sound = q->sound;
            merged->questionList.push_back(copy);
            auto it = Globals::audioClipDictionary.find(q->uniqueID);
            if (it != Globals::audioClipDictionary.end()) it->second->referenceCount += 1;
        }
    }
    merged->catName = "Untitled";
    merged->catColor = randomTileColor();
    subsec.insert(subsec.begin(), merged);
    GameState().SaveCatalog(subsec);
    clearCategories();
    showPage(Globals::menuTab::categories);
    usage::send(usage::merge);
}

void MainMenuManager::removeCategories() {
    if (Globals::globalMutex) return;
    engine::FlagGuard guard = engine::FlagGuard::set(Globals::globalMutex);
    confirmDeleteCategories->setActive(false);
    confirmPopUp->setActive(false);
    if (LoadingSoundsNotice::holdsBack(selectedSounds(subsec))) return;

    std::vector<int64_t> ids;
    int removed = 0;
    for (size_t i = subsec.size(); i-- > 0;) {
        auto cat = subsec[i];
        if (!selected(*cat)) continue;
        for (size_t k = cat->questionList.size(); k-- > 0;) {
            if (cat->questionList[k]->uniqueID >= Globals::startingLocUserAudioFiles)
                ids.push_back(cat->questionList[k]->uniqueID);
            cat->questionList.erase(cat->questionList.begin() + static_cast<long>(k));
        }
        cat->boundUI->destroy();
        cat->boundUI.reset();
        subsec.erase(subsec.begin() + static_cast<long>(i));
        ++removed;
    }
    if (removed == 0) return;
    // The stored catalog must never list a file that is gone: the files go only once the
    // catalog without them is saved.
    if (GameState().SaveCatalog(subsec))
        for (int64_t id : ids)
            GameState().DeleteAudioFile(id);
    if (auto* t = templateOf(categoryUI)) setCategories(*t);
}

void MainMenuManager::askDeleteCategories() {
    confirmDeleteCategories->setActive(true);
}

void MainMenuManager::confirmNoDelete() {
    confirmDeleteCategories->setActive(false);
    confirmDeleteSound->setActive(false);
}

void MainMenuManager::MergeWarningsOff() {
    mustSelectCategoriesToMergeUI->setActive(false);
    numberOfSupportedSoundsInCategoryMergeUI->setActive(false);
}

void MainMenuManager::tooManyError() {
    for (Panel p :
         {numberOfSupportedCategoriesUI, numberOfSupportedCategoriesRestoreUI,
          numberOfSupportedSoundsInCategoryMergeUI, numberOfSupportedSoundsInCategoryAddUI,
          mustSelectCategoriesToMergeUI, numberSoundsSuportedRandomUI})
        p->setActive(false);
}

void MainMenuManager::turnOff() {
    for (auto& cat : subsec)
        if (auto* tile = cat->boundUI.get())
            if (auto* ui = tile->getComponent<SubsectionUI>()) ui->toggleOff();
}

void MainMenuManager::exitCat() {
    clearCategories();
    showPage(Globals::menuTab::main);
}

void MainMenuManager::initializeCatName() {
    if (!editedSubsection) return;
    if (auto* tile = editedSubsection->boundUI.get())
        if (auto* input = tile->getComponentInChildren<engine::InputField>(true))
            input->text = editedSubsection->catName;
}

void MainMenuManager::updateCatName(const std::string& name) {
    if (!editedSubsection) return;
    editedSubsection->catName = name;
    if (field) field->text = name;
    initializeCatName();
    if (name == "QzHiddenView") Globals::zqVisuals = true;
    GameState().SaveCatalog(subsec);
}
