#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "store/GameState.h"

namespace engine {
class AudioClip;
}
class DefaultCatalog;
class Subsection;
class question;

// The edits of the catalog, each saving what it changed. They know no page: each returns
// what came of it, and the page that asked shows that.
namespace catalogEdits {

using Catalog = GameState::Catalog;
using Sounds = std::vector<std::shared_ptr<question>>;
using Categories = std::vector<std::shared_ptr<Subsection>>;

enum class Outcome {
    kept,            // changed and saved (a failed save of the settings still has its why)
    nothingChosen,   // nothing to merge or delete was chosen: nothing changed
    nothingRecorded, // the take held no sound: the sound keeps the clip it had
    notKept,         // the recording is dropped, as the catalog could not be saved with it
    writeFailed,     // the recording's file could not be written
    catalogFull,     // a limit is reached: the catalog holds as many categories as it may
    categoryFull,    // a limit is reached: too many sounds for one category
    saveFailed,      // changed in this run, but the catalog could not be saved
};

struct Result {
    Outcome outcome = Outcome::kept;
    // The store's words for the last save that failed, "" when every save was kept.
    std::string why;
    std::shared_ptr<Subsection> category; // the category that an add or a merge made
};

// A new category named catName first in the catalog, unless the catalog is full.
Result addCat(Catalog& catalog, const std::string& catName, engine::Color catColor);

// Whether the chosen categories can be merged: kept when they can.
Outcome canMerge(const Catalog& catalog, const Categories& chosen);
// A new "Untitled" category first in the catalog with copies of the chosen categories'
// sounds (each sound's clip held once more); the chosen ones stay.
Result mergeCategories(Catalog& catalog, const Categories& chosen, engine::Color catColor);

// The chosen categories leave the catalog; their recordings' files go once the catalog
// without them is saved.
Result removeCategories(Catalog& catalog, const Categories& chosen);

// A category's new name; "QzHiddenView" also shows the hidden views.
Result updateCatName(Catalog& catalog, Subsection& category, const std::string& name);

// The chosen sounds leave the category; their files go once the catalog without them is
// saved.
Result remove(Catalog& catalog, Subsection& category, const Sounds& chosen);

// The sound popup's save: `sound` (new when the category does not list it yet) is named
// `name` ("Untitled Sound" when empty) and gets `take` as its clip. A take that holds no
// sound changes nothing of the clip; a recording gets a file of a new identifier, and keeps
// it only when the catalog listing it is saved. A new sound enters the category, first,
// only with a sound that exists on disk or in the game.
Result saveSound(Catalog& catalog, Subsection& category, const std::shared_ptr<question>& sound,
                 const std::string& name, const std::shared_ptr<engine::AudioClip>& take);

// The default categories appended to the catalog once more, their sounds held once more.
Result restoreDefaultSounds(Catalog& catalog, const DefaultCatalog* defaults);

// A new entry of the clip dictionary for the sound, held once; its identifier must be new.
void addAudioClipToDictionary(const question& sound);

// A take that holds no sound: no clip at all, the silent empty sound, or nothing louder than
// the trimming's silence level (what is left of a silent capture).
bool holdsNoSound(const std::shared_ptr<engine::AudioClip>& take);

} // namespace catalogEdits
