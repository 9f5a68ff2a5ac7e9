/*
 * Moves the settings between Globals and a flat record, and that record to and from JSON. A save
 * copies Globals into the record and serialises it. A load parses the record first and then writes
 * it into Globals, and only that last step replaces choices outside their range.
 */
#include "store/GameSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "state/Globals.h"
#include "store/GameStateMembers.h"

namespace {
constexpr const char* kFiller = "morvel";
} // namespace

void GameSettings::CopyGameSettings() {
    uniqueID = Globals::curSoundUniqueID;
    settingsVersion = Globals::settingsVersion;
    accuracy = static_cast<int32_t>(Globals::accuracy);
    stringVar1 = stringVar2 = stringVar3 = stringVar4 = stringVar5 = kFiller;
    boolVar1 = Globals::tutorialFinished;
    boolVar2 = boolVar3 = boolVar4 = boolVar5 = false;
    floatVar1 = static_cast<float>(static_cast<int32_t>(Globals::difficulty));
    floatVar2 = floatVar3 = floatVar4 = floatVar5 = 0;
}

void GameSettings::UpdateGameSettings() const {
    // The start-up in GameState later compares the record with this counter and saves the settings
    // again if the counter had to move on.
    Globals::curSoundUniqueID = uniqueID;
    Globals::settingsVersion = settingsVersion;
    // The range is tested on the integer before the cast: 2 is kept, 3 or -1 becomes Standard.
    Globals::accuracy = accuracy >= 0 && accuracy <= 2 ? static_cast<Globals::Accuracy>(accuracy)
                                                       : Globals::Accuracy::Standard;
    Globals::tutorialFinished = boolVar1;
    // Truncation goes toward zero, so 1.9 gives 1 (Medium). An infinity, which floatOf returns for
    // a huge number, becomes -1 and then Easy. The range test precedes the cast to int because
    // converting a float that int cannot hold is undefined.
    const float d = std::isfinite(floatVar1) ? std::trunc(floatVar1) : -1.0f;
    Globals::difficulty = d >= 0 && d <= 2 ? static_cast<Globals::Difficulty>(static_cast<int>(d))
                                           : Globals::Difficulty::Easy;
}

void to_json(nlohmann::json& j, const GameSettings& s) {
    const auto text = [](const std::optional<std::string>& v) {
        return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
    };
    j = nlohmann::json{{"uniqueID", s.uniqueID},           {"settingsVersion", s.settingsVersion},
                       {"accuracy", s.accuracy},           {"stringVar1", text(s.stringVar1)},
                       {"stringVar2", text(s.stringVar2)}, {"stringVar3", text(s.stringVar3)},
                       {"stringVar4", text(s.stringVar4)}, {"stringVar5", text(s.stringVar5)},
                       {"boolVar1", s.boolVar1},           {"boolVar2", s.boolVar2},
                       {"boolVar3", s.boolVar3},           {"boolVar4", s.boolVar4},
                       {"boolVar5", s.boolVar5},           {"floatVar1", s.floatVar1},
                       {"floatVar2", s.floatVar2},         {"floatVar3", s.floatVar3},
                       {"floatVar4", s.floatVar4},         {"floatVar5", s.floatVar5}};
}

void from_json(const nlohmann::json& j, GameSettings& s) {
    using stored::readMember;
    // The filler strings stay empty after a load; CopyGameSettings fills them again before the
    // next save.
    s = GameSettings();
    readMember(j, "uniqueID", s.uniqueID);
    readMember(j, "settingsVersion", s.settingsVersion);
    readMember(j, "accuracy", s.accuracy);
    readMember(j, "boolVar1", s.boolVar1);
    readMember(j, "floatVar1", s.floatVar1);
    // The filler slots are never read, whatever they hold.
}
