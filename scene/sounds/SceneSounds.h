#pragma once
// Every clip of the scene, synthesised in one go.
#include <vector>

#include "scene/sounds/Synth.h"

namespace sounds {

struct SceneSounds {
    // In the order of defaultCatalogSounds() and secretCatalogSounds().
    std::vector<Samples> defaultCatalog;
    std::vector<Samples> secretCatalog;
    Samples newSound;
    Samples empty;
    Samples music;
};

// Runs every generator, several at a time on the machine's cores; the result is the same as
// calling them one by one.
SceneSounds synthesizeSceneSounds();

} // namespace sounds
