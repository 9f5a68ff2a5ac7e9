#pragma once
#include <cstddef>

// The caps of the catalog and of a game, each named once, beside the check that applies it.
namespace limits {

// A category is added, merged or restored only while the catalog holds fewer.
inline constexpr size_t kMaxCategories = 100;
inline bool catalogFull(size_t categories) {
    return categories >= kMaxCategories;
}

// A sound is added only while its category holds fewer; a merge only while the selected
// categories hold fewer together (so a merged category holds at most one less).
inline constexpr size_t kMaxSoundsPerCategory = 100;
inline bool categoryFull(size_t sounds) {
    return sounds >= kMaxSoundsPerCategory;
}

// A game plays 1 to this many sounds, random or chosen.
inline constexpr int kMaxSoundsPerGame = 10;
inline bool soundsPerGameAllowed(long long n) {
    return n >= 1 && n <= kMaxSoundsPerGame;
}

} // namespace limits
