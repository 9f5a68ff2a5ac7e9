#pragma once
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "menu/PageRows.h"
#include "state/question.h"

namespace menurows {

// A page's rows are built anew from its template, a row a sound: the rows it showed before
// go first.
void buildSoundRows(const std::vector<std::shared_ptr<question>>& sounds,
                    engine::GameObject& rowTemplate, PageRows<question>& rows);

} // namespace menurows
