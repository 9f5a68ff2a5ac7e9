#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Ui.h"

// The player page: first the number of players, then one name per player.
class playerScript : public engine::ComponentBase<playerScript> {
  public:
    engine::Ref<engine::GameObject> countPanel;
    engine::Ref<engine::GameObject> namePanel;
    engine::Ref<engine::InputField> countField;
    engine::Ref<engine::InputField> playerName;
    engine::Ref<engine::Text> playerText;
    engine::Ref<engine::Text> backgroundText;
    int32_t playerCount = 0;
    int32_t totalNumPlayers = 0;
    int32_t curPlayerNum = 0;
    engine::Ref<engine::GameObject> numberPlayerSuportedUI;
    // Told once every name is in (set where the scene is built: the menu then shows the
    // category choice).
    std::function<void()> namesEntered;

    void setPlayerScreen();
    void validateNumOfPlayers();
    void numberPlayersSupportedOff();
    void EnterNameScreen();
    void SetNameScreen();

    // "Player " followed by index + 1.
    static std::string defaultName(int32_t index);
    // The number of players typed, when it is a decimal integer from 1 to 9.
    static std::optional<int32_t> acceptedCount(const std::string& text);

    void remapReferences(const engine::CloneMap& map) override;

  private:
    int32_t typedCount() const;
};
