#pragma once
#include <array>
#include <cstdint>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Ui.h"
#include "round/RoundHelpers.h"

// One result row: the place, the player's name and the score.
class ScoreRowText : public engine::ComponentBase<ScoreRowText> {
  public:
    engine::Ref<engine::Text> playerRankText;
    engine::Ref<engine::Text> playerText;
    engine::Ref<engine::Text> scoreText;
    int32_t playerNumber = 0;

    // Place, name and score, in this order.
    std::array<engine::Ref<engine::Text>, 3> returnList() const {
        return {playerRankText, playerText, scoreText};
    }

    // The row's diagrams control: shown only while the hidden diagrams are on.
    void awake() override;
    void onEnable() override;
    void showSpectrumData();

    void remapReferences(const engine::CloneMap& map) override {
        roundui::remapRefs(map, playerRankText, playerText, scoreText);
    }
};
