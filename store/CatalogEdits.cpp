/*
 * Changes the in-memory catalog first, then stores it through GameState and reports what came of
 * it as a Result. Edits that take sounds away gather their identifiers on the way and drop the
 * files only after the catalog was stored. Records share clips through
 * Globals::audioClipDictionary, so copying or restoring a sound raises a reference count there.
 * When the store fails, an edit stays in memory, except that saveSound takes a new recording back
 * out.
 */
#include "store/CatalogEdits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "audio/SaveWav.h"
#include "audio/WavData.h"
#include "engine/Audio.h"
#include "engine/CrashReport.h"
#include "state/AudioClipFile.h"
#include "state/DefaultCatalog.h"
#include "state/Subsection.h"
#include "store/CatalogLimits.h"

namespace catalogEdits {
namespace {

constexpr const char* kUntitled = "Untitled";
constexpr const char* kUntitledSound = "Untitled Sound";

bool chosenIn(const Categories& chosen, const std::shared_ptr<Subsection>& cat) {
    return std::find(chosen.begin(), chosen.end(), cat) != chosen.end();
}

// The catalog saved: kept, or the edit stays in this run and the save's why comes back.
Result saved(const Catalog& catalog, Result r = {}) {
    // Only outcome and why are overwritten on failure, so a category made by the edit still
    // reaches the caller.
    if (SaveResult s = GameState().SaveCatalog(catalog); !s) {
        r.outcome = Outcome::saveFailed;
        r.why = s.why;
    }
    return r;
}

// The catalog saved, then the files of `ids` dropped: the stored catalog must never list a
// file that is gone.
Result savedThenDropped(const Catalog& catalog, const std::vector<int64_t>& ids) {
    Result r = saved(catalog);
    // Each removed record contributes its own entry, so an identifier that occurs twice in ids is
    // dropped twice.
    if (r.outcome == Outcome::kept)
        for (int64_t id : ids)
            GameState().DeleteAudioFile(id);
    return r;
}

// An identifier without a dictionary entry is passed over; no entry is made for it.
void holdOnceMore(int64_t id) {
    auto it = Globals::audioClipDictionary.find(id);
    if (it != Globals::audioClipDictionary.end()) it->second->referenceCount += 1;
}

} // namespace

Result addCat(Catalog& catalog, const std::string& catName, engine::Color catColor) {
    if (limits::catalogFull(catalog.size())) return {Outcome::catalogFull, "", nullptr};
    auto cat = std::make_shared<Subsection>();
    cat->catName = catName;
    cat->catColor = catColor;
    catalog.insert(catalog.begin(), cat);
    return saved(catalog, {Outcome::kept, "", cat});
}

// The order of the checks decides the answer: a full catalog is reported even when nothing was
// chosen. Chosen categories that are all empty leave n at 0 and count as nothing chosen.
Outcome canMerge(const Catalog& catalog, const Categories& chosen) {
    if (limits::catalogFull(catalog.size())) return Outcome::catalogFull;
    size_t n = 0;
    for (auto& cat : chosen)
        n += cat->questionList.size();
    if (n == 0) return Outcome::nothingChosen;
    if (limits::categoryFull(n)) return Outcome::categoryFull;
    return Outcome::kept;
}

Result mergeCategories(Catalog& catalog, const Categories& chosen, engine::Color catColor) {
    if (Outcome o = canMerge(catalog, chosen); o != Outcome::kept) return {o, "", nullptr};
    auto merged = std::make_shared<Subsection>();
    // In the catalog's order, whatever the order of the choice.
    for (auto& cat : catalog) {
        if (!chosenIn(chosen, cat)) continue;
        for (auto& q : cat->questionList) {
            // The copy is a separate record, so renaming it leaves the source sound alone. The
            // clip itself is shared; difficulty and boundUI stay at their defaults.
            auto copy = std::make_shared<question>();
            copy->soundName = q->soundName;
            copy->uniqueID = q->uniqueID;
            copy->sound = q->sound;
            merged->questionList.push_back(copy);
            holdOnceMore(q->uniqueID);
        }
    }
    merged->catName = kUntitled;
    merged->catColor = catColor;
    // Inserted only after the loop, because inserting into the catalog while iterating over it
    // would invalidate the iterators.
    catalog.insert(catalog.begin(), merged);
    return saved(catalog, {Outcome::kept, "", merged});
}

Result removeCategories(Catalog& catalog, const Categories& chosen) {
    std::vector<int64_t> ids;
    int removed = 0;
    // Runs backwards so that an erase shifts only entries already visited. The test comes before
    // the decrement, so the unsigned index never wraps inside the body: size 3 visits 2, 1, 0.
    for (size_t i = catalog.size(); i-- > 0;) {
        auto cat = catalog[i];
        if (!chosenIn(chosen, cat)) continue;
        for (size_t k = cat->questionList.size(); k-- > 0;) {
            // Only user recordings are gathered for deletion. With the limit at its starting value
            // of 100000, identifier 100000 is gathered and 2 is not.
            if (cat->questionList[k]->uniqueID >= Globals::startingLocUserAudioFiles)
                ids.push_back(cat->questionList[k]->uniqueID);
            cat->questionList.erase(cat->questionList.begin() + static_cast<long>(k));
        }
        catalog.erase(catalog.begin() + static_cast<long>(i));
        ++removed;
    }
    // None of the chosen categories was in the catalog, so there is nothing to save.
    if (removed == 0) return {Outcome::nothingChosen, "", nullptr};
    return savedThenDropped(catalog, ids);
}

Result updateCatName(Catalog& catalog, Subsection& category, const std::string& name) {
    category.catName = name;
    // Set before the save, so the flag holds even if saving fails; a later rename does not clear
    // it here.
    if (name == "QzHiddenView") Globals::zqVisuals = true;
    return saved(catalog);
}

Result remove(Catalog& catalog, Subsection& category, const Sounds& chosen) {
    auto& list = category.questionList;
    std::vector<int64_t> ids;
    int removed = 0;
    for (size_t i = list.size(); i-- > 0;) {
        // Compares record pointers, not identifiers, so a merged copy of the same sound in another
        // category is untouched.
        if (std::find(chosen.begin(), chosen.end(), list[i]) == chosen.end()) continue;
        if (list[i]->uniqueID >= Globals::startingLocUserAudioFiles)
            ids.push_back(list[i]->uniqueID);
        list.erase(list.begin() + static_cast<long>(i));
        ++removed;
    }
    if (removed == 0) return {Outcome::nothingChosen, "", nullptr};
    return savedThenDropped(catalog, ids);
}

bool holdsNoSound(const std::shared_ptr<engine::AudioClip>& take) {
    if (!take || take == Globals::emptySound || take->samples() == 0) return true;
    const auto& data = take->data();
    // A sample exactly at the threshold still counts as silence; a single louder one, positive or
    // negative, makes the take a sound.
    return std::none_of(data.begin(), data.end(),
                        [](float v) { return std::abs(v) > wav::kSilenceThreshold; });
}

// Works in three stages: one branch settles clip and identifier, then list, settings and catalog
// are updated, and a failed catalog save undoes a new recording. The sound must not be null, as it
// is dereferenced at once.
Result saveSound(Catalog& catalog, Subsection& category, const std::shared_ptr<question>& sound,
                 const std::string& name, const std::shared_ptr<engine::AudioClip>& take) {
    question& q = *sound;
    q.soundName = name.empty() ? kUntitledSound : name;

    auto& list = category.questionList;
    const bool isNew = std::find(list.begin(), list.end(), sound) == list.end();
    // Remembered before the branches overwrite them, for dropping the replaced file or for going
    // back to it.
    const int64_t previousId = q.uniqueID;
    const auto placeholder = Globals::defaultAudioClip ? Globals::defaultAudioClip->sound : nullptr;
    const auto previousSound = q.sound;

    Result r;
    bool written = true;
    bool newFile = false;
    auto holdPlaceholder = [&] {
        q.sound = placeholder;
        Globals::defaultAudioClip->referenceCount += 1;
        q.uniqueID = Globals::defaultAudioClip->uniqueID;
    };
    // Tested first, so that saving a listed sound with its own clip counts as a rename even if
    // that clip is silent.
    if (!isNew && take == q.sound) {
        // Only renamed: the sound keeps its identifier and its file.
    } else if (take != placeholder && holdsNoSound(take)) {
        // A new sound still enters the list here, holding the placeholder, since written stays
        // true.
        r.outcome = Outcome::nothingRecorded;
        if (isNew) holdPlaceholder();
    } else if (take == placeholder) {
        holdPlaceholder();
    } else if (GameState::CatalogHeld()) {
        // No catalog of this run can be stored, so no stored catalog would list the file.
        r.outcome = Outcome::notKept;
    } else {
        // A re-recording also gets a fresh identifier, so the previous file is not overwritten and
        // can still be returned to.
        const int64_t id = Globals::GenUniqueID();
        written = SaveWav::Save2(std::to_string(id), take);
        if (written) {
            q.sound = take;
            q.uniqueID = id;
            // Reads the clip and identifier from q, so both must be set before this call.
            addAudioClipToDictionary(q);
            newFile = true;
        } else {
            engine::CrashReport::setMetadata("SavingAudioClip",
                                             q.soundName + "-" + std::to_string(id));
            r.outcome = Outcome::writeFailed;
        }
    }

    // A new sound enters the catalog only with a sound that exists on disk or in the game.
    const bool enters = isNew && written && r.outcome != Outcome::notKept;
    if (enters) list.insert(list.begin(), sound);

    // A failure here only fills in why and leaves the outcome alone; a catalog failure below
    // replaces the text.
    if (SaveResult s = GameState().SaveGameSettings(); !s) r.why = s.why;
    const SaveResult catalogSaved = GameState().SaveCatalog(catalog);
    if (!catalogSaved) r.why = catalogSaved.why;
    // Re-recording 100004 as 100005 drops 100004 here, while a mere rename leaves the identifiers
    // equal and drops nothing.
    if (catalogSaved && q.uniqueID != previousId) GameState().DeleteAudioFile(previousId);
    if (!catalogSaved && newFile) {
        // The stored catalog does not list the new file: it goes, and the sound is what the
        // stored catalog holds (a re-recorded sound keeps its previous recording).
        GameState().DeleteAudioFile(q.uniqueID);
        // Must follow the deletion, which still needs the new identifier from q.
        q.uniqueID = previousId;
        q.sound = previousSound;
        // The sound inserted above is still first, so this removes exactly that entry.
        if (enters) list.erase(list.begin());
        r.outcome = Outcome::notKept;
    }
    return r;
}

// Without defaults the catalog is just saved again. Existing categories are not compared, so
// repeated calls append further copies.
Result restoreDefaultSounds(Catalog& catalog, const DefaultCatalog* defaults) {
    if (defaults) {
        for (const DefaultSubsection& def : defaults->subsec) {
            auto cat = std::make_shared<Subsection>();
            cat->catName = def.catName;
            cat->catColor = def.catColor;
            catalog.push_back(cat);
            for (const DefaultQuestion& d : def.questionList) {
                auto q = std::make_shared<question>();
                q->soundName = d.soundName;
                q->sound = d.sound;
                q->uniqueID = d.uniqueID;
                cat->questionList.push_back(q);
                // If two default sounds share an identifier that is not loaded yet, the first
                // creates the entry with count 1 and the second raises it to 2.
                auto it = Globals::audioClipDictionary.find(d.uniqueID);
                if (it != Globals::audioClipDictionary.end()) {
                    it->second->referenceCount += 1;
                } else {
                    auto entry = std::make_shared<AudioClipFile>();
                    entry->uniqueID = d.uniqueID;
                    entry->sound = d.sound;
                    entry->referenceCount = 1;
                    Globals::audioClipDictionary[d.uniqueID] = entry;
                }
            }
        }
    }
    return saved(catalog);
}

void addAudioClipToDictionary(const question& sound) {
    auto entry = std::make_shared<AudioClipFile>();
    entry->uniqueID = sound.uniqueID;
    entry->sound = sound.sound;
    entry->referenceCount = 1;
    // emplace does not replace an existing entry, so its clip and count are intact when the
    // exception is thrown.
    if (!Globals::audioClipDictionary.emplace(sound.uniqueID, entry).second)
        throw std::logic_error("addAudioClipToDictionary: identifier already present " +
                               std::to_string(sound.uniqueID));
}

} // namespace catalogEdits
