// The rows that the pages fill from their templates: a row a sound.
#include "menu/MenuRows.h"
#include "audio/AudioRecorder.h"
#include "menu/QuestionUI.h"

namespace menurows {

void buildSoundRows(const std::vector<std::shared_ptr<question>>& sounds,
                    engine::GameObject& rowTemplate, PageRows<question>& rows) {
    // Must come before the loop: clear() destroys whatever the list holds, so later it would take
    // the new rows too.
    rows.clear();
    rowTemplate.setActive(false);
    for (auto& q : sounds) {
        auto row = engine::GameObject::instantiate(rowTemplate, rowTemplate.parent());
        // Label, recorder and QuestionUI are each optional in the template; a missing one is
        // skipped and the row still appears.
        if (auto* label = row->getComponentInChildren<engine::Text>(true))
            label->text = q->soundName;
        if (auto* rec = row->getComponentInChildren<AudioRecorder>(true))
            rec->soundRecorded = q->sound;
        if (auto* ui = row->getComponentInChildren<QuestionUI>(true)) ui->questionRef = q;
        // The row is shown only once its parts are filled.
        row->setActive(true);
        // add() points the sound's boundUI at this row, replacing a binding made by another page.
        rows.add(*row, q);
    }
}

} // namespace menurows
