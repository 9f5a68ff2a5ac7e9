#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The stored settings document: the identifier counter, the accuracy, the difficulty (as a
// float) and the tutorial flag. The other slots are filler, written on every save, never read.
class GameSettings {
  public:
    int64_t uniqueID = 0;
    int32_t settingsVersion = 0;
    int32_t accuracy = 0;
    std::optional<std::string> stringVar1, stringVar2, stringVar3, stringVar4, stringVar5;
    bool boolVar1 = false; // the tutorial has been finished
    bool boolVar2 = false, boolVar3 = false, boolVar4 = false, boolVar5 = false;
    float floatVar1 = 0; // the difficulty: 0 Easy, 1 Medium, 2 Hard
    float floatVar2 = 0, floatVar3 = 0, floatVar4 = 0, floatVar5 = 0;

    // Fills the record from the shared state.
    void CopyGameSettings();
    // Writes the record into the shared state. An accuracy or a difficulty outside its
    // enumeration (or not a number) becomes Standard or Easy: they index tables.
    void UpdateGameSettings() const;
};

// Members by field name. A member that is missing (or null) reads as its zero value; a
// document that is not an object, or a carried member of the wrong kind (text for a number,
// 1.5 or 2^63 for an integer), throws nlohmann::json::exception, so that the store keeps the
// document aside. The filler slots are never read.
void to_json(nlohmann::json& j, const GameSettings& s);
void from_json(const nlohmann::json& j, GameSettings& s);
