#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "state/Globals.h"

namespace engine {
class AudioClip;
class GameObject;
} // namespace engine

// One sound of the catalog. Categories and a game's quiz share the same records.
class question {
  public:
    std::shared_ptr<engine::AudioClip> sound; // shared with its dictionary entry
    std::string soundName;
    int64_t uniqueID = -1; // 1: the placeholder of a sound never recorded
    Globals::Difficulty difficulty = Globals::Difficulty::Easy;
    engine::Ref<engine::GameObject> boundUI; // the row that shows it, while one exists
};
