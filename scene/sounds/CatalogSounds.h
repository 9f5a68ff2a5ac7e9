#pragma once
// The built-in catalogs as plain data: every sound with its category, tile colour, name,
// difficulty, identifier and the function that synthesises it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/sounds/Synth.h"

namespace sounds {

struct Rgba {
    float r, g, b, a;
};

struct CatalogSound {
    std::string_view category;
    Rgba color;
    std::string_view name;
    int difficulty; // 0 Easy, 1 Medium, 2 Hard
    Samples (*generate)();
    // 100, 101, … over the default catalog and then the secret one, category by category.
    int64_t uniqueID;
};

inline constexpr int64_t kFirstCatalogID = 100;

// The catalog every player starts with, category by category in display order.
const std::vector<CatalogSound>& defaultCatalogSounds();

// Hidden sounds that no menu offers.
const std::vector<CatalogSound>& secretCatalogSounds();

} // namespace sounds
