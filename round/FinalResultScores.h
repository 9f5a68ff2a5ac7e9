/*
 * Declares the component that holds the text and row references of the final ranking. MainGameLoop
 * calls showScores when the round reaches endResults, right after it makes finalResultsUI visible.
 */
#pragma once
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Ui.h"

class ScoreRowText;

// The final ranking: every player's average score per sound, best first.
class FinalResultScores : public engine::ComponentBase<FinalResultScores> {
  public:
    std::vector<std::array<engine::Ref<engine::Text>, 3>> textList;
    engine::Ref<ScoreRowText> array1;
    engine::Ref<ScoreRowText> array2;
    engine::Ref<ScoreRowText> array3;
    engine::Ref<engine::GameObject> rowTemplate;
    std::vector<engine::Ref<engine::GameObject>> rows;

    void showScores();

    void remapReferences(const engine::CloneMap& map) override;
};
