#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "state/Globals.h"

namespace engine {
class AudioClip;
}

// A built-in sound as laid out with the screens.
struct DefaultQuestion {
    std::string soundName;
    int64_t uniqueID = 0; // unique over both built-in catalogs, below 100000, not 1 or 2
    std::shared_ptr<engine::AudioClip> sound;
    Globals::Difficulty diffy = Globals::Difficulty::Easy;
};

// A built-in category.
struct DefaultSubsection {
    std::string catName;
    engine::Color catColor{0, 0, 0, 0};
    std::vector<DefaultQuestion> questionList;
};

// A built-in catalog, placed in the scene; the game only reads it.
class DefaultCatalog : public engine::ComponentBase<DefaultCatalog> {
  public:
    std::vector<DefaultSubsection> subsec;
};
