#pragma once
#include <array>
#include <cstdint>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Ui.h"
#include "round/RoundHelpers.h"

class MainGameLoop;

// One result row: the place, the player's name and the score.
class ScoreRowText : public engine::ComponentBase<ScoreRowText> {
  public:
    engine::Ref<engine::Text> playerRankText;
    engine::Ref<engine::Text> playerText;
    engine::Ref<engine::Text> scoreText;
    int32_t playerNumber = 0;
    // The round whose diagrams the row's control opens (set where the screens are built; the
    // copies of a row template keep it).
    engine::Ref<MainGameLoop> roundController;

    // Place, name and score, in this order.
    std::array<engine::Ref<engine::Text>, 3> returnList() const {
        return {playerRankText, playerText, scoreText};
    }

    // The row's diagrams control: shown only while the hidden diagrams are on.
    void awake() override;
    void onEnable() override;
    void showSpectrumData();

    void remapReferences(const engine::CloneMap& map) override;
};
