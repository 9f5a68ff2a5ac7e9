// The tiles and rows that the pages fill from their templates: a tile a category, a row a
// sound.
#include "audio/AudioRecorder.h"
#include "menu/MainMenuManager.h"
#include "menu/QuestionUI.h"
#include "menu/SubsectionUI.h"

engine::GameObject& MainMenuManager::makeTile(engine::GameObject& tileTemplate,
                                              const std::shared_ptr<Subsection>& cat) {
    auto tile = engine::GameObject::instantiate(tileTemplate, tileTemplate.parent());
    if (auto* input = tile->getComponentInChildren<engine::InputField>(true))
        input->text = cat->catName;
    if (auto* image = tile->getComponent<engine::Image>()) image->color = cat->catColor;
    if (auto* ui = tile->getComponent<SubsectionUI>()) ui->subsec = cat;
    tiles_.add(*tile, cat);
    tile->setActive(true);
    return *tile;
}

void MainMenuManager::setCategories(engine::GameObject& tileTemplate) {
    tileTemplate.setActive(false);
    clearCategories();
    for (auto& cat : subsec)
        makeTile(tileTemplate, cat);
}

// Every tile built goes, also those of categories that have left the catalog since.
void MainMenuManager::clearCategories() {
    tiles_.clear();
}

void MainMenuManager::buildSoundRows(const std::vector<std::shared_ptr<question>>& sounds,
                                     engine::GameObject& rowTemplate, PageRows<question>& rows) {
    rows.clear();
    rowTemplate.setActive(false);
    for (auto& q : sounds) {
        auto row = engine::GameObject::instantiate(rowTemplate, rowTemplate.parent());
        if (auto* label = row->getComponentInChildren<engine::Text>(true))
            label->text = q->soundName;
        if (auto* rec = row->getComponentInChildren<AudioRecorder>(true))
            rec->soundRecorded = q->sound;
        if (auto* ui = row->getComponentInChildren<QuestionUI>(true)) ui->questionRef = q;
        row->setActive(true);
        rows.add(*row, q);
    }
}
