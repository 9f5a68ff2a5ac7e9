// The catalog's edits on their own, without a scene: what each changes, saves and drops, and
// the outcome it returns for the page to show.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>

#include "engine/ObjectStoreWriter.h"
#include "state/AudioClipFile.h"
#include "state/Subsection.h"
#include "store/CatalogEdits.h"
#include "store/CatalogLimits.h"
#include "support/FileSizeLimit.h"
#include "support/StoreFixture.h"

namespace fs = std::filesystem;
using catalogEdits::Outcome;

namespace {

// Looks the entry up with find, since operator[] would insert an empty one and change the
// dictionary under test. A sound without an entry counts as 0, the same as an entry nobody holds.
int32_t holders(int64_t id) {
    auto it = Globals::audioClipDictionary.find(id);
    return it == Globals::audioClipDictionary.end() ? 0 : it->second->referenceCount;
}

} // namespace

// The default catalog with a category "Mine" first, holding one recorded sound.
class CatalogEdits : public StoreFixture {
  protected:
    // The sounds finish loading before the catalog is edited. addMine reports through ASSERT,
    // which returns only from addMine itself, hence the wrapper that stops SetUp as well.
    void SetUp() override {
        catalog = startUp();
        waitForSounds();
        ASSERT_NO_FATAL_FAILURE(addMine());
    }

    // "Mine" first in the catalog, holding the recorded "Bell", and the catalog stored.
    void addMine() {
        // Replaces the fixture's mine and recorded with fresh objects on each call, so a test that
        // calls it again gets a sound with a new identifier and a new file.
        mine = std::make_shared<Subsection>();
        mine->catName = "Mine";
        catalog.insert(catalog.begin(), mine);
        recorded = recordedSound("Bell");
        mine->questionList.push_back(recorded);
        ASSERT_TRUE(GameState().SaveCatalog(catalog));
    }

    // A user sound with its file and its dictionary entry, in no category yet.
    std::shared_ptr<question> recordedSound(const std::string& name) {
        auto q = std::make_shared<question>();
        q->soundName = name;
        // The identifier has to be set before the file is written and the dictionary entry made,
        // because both are keyed by it.
        q->uniqueID = Globals::GenUniqueID();
        q->sound = toneClip(name, 0.3f);
        writeSound(q->uniqueID);
        catalogEdits::addAudioClipToDictionary(*q);
        return q;
    }
    bool fileOnDisk(int64_t id) const {
        // Lets the writer finish what it still holds, so the answer is about the disk after the
        // edit and not about work still pending.
        engine::ObjectStoreWriter::flush();
        return fs::exists(soundFile(id));
    }
    // The identifiers the stored catalog lists for the category named `name`.
    std::vector<int64_t> storedIds(const std::string& name) const {
        // The first category of that name wins when several share it. A category that is missing
        // and one that is stored without sounds both give an empty list.
        for (const auto& [cat, ids] : namesOfStored())
            if (cat == name) return ids;
        return {};
    }
    // Reads the document back rather than trusting the catalog in memory. The stored order is kept
    // and equal names stay separate entries, so front() is the category stored first.
    Names namesOfStored() const {
        Names names;
        const nlohmann::json stored = readDocument("Catalog");
        for (const auto& c : stored["catalogGame"]) {
            std::vector<int64_t> ids;
            for (const auto& q : c["questionList"])
                ids.push_back(q["uniqueID"].get<int64_t>());
            names.emplace_back(c["catName"].get<std::string>(), ids);
        }
        return names;
    }
    // Only grows the catalog; a caller that needs an exact size has to shrink it first.
    void fillCatalog(size_t total) {
        while (catalog.size() < total)
            catalog.push_back(std::make_shared<Subsection>());
    }

    // The edits change this vector in place, and it shares its Subsection objects with mine, so a
    // change made through either is seen through both.
    GameState::Catalog catalog;
    std::shared_ptr<Subsection> mine;
    std::shared_ptr<question> recorded;
};

// Each case tries an add and then a merge on the same catalog, and compares the catalog, the
// stored document and the holder count with what they were before.
TEST_F(CatalogEdits, AddAndMergeStopAtTheirLimitsAndChangeNothingThere) {
    struct Case {
        const char* what;
        size_t categories;                // the catalog's size before the edit
        std::vector<size_t> chosenSounds; // the sounds of each category chosen for the merge
        Outcome add, merge;
    };
    // Both limits are probed from either side. A catalog of full - 1 still takes one more
    // category, and one of full takes none. A merge of (most - 2) + 1 = most - 1 sounds is kept,
    // while (most - 1) + 1 = most is refused, so a merged category has to stay below the limit.
    const size_t full = limits::kMaxCategories, most = limits::kMaxSoundsPerCategory;
    const std::vector<Case> cases{
        {"room for both", full - 1, {1, 2}, Outcome::kept, Outcome::kept},
        {"a full catalog", full, {1, 2}, Outcome::catalogFull, Outcome::catalogFull},
        {"nothing chosen", 5, {}, Outcome::kept, Outcome::nothingChosen},
        {"chosen categories without sounds", 5, {0, 0}, Outcome::kept, Outcome::nothingChosen},
        {"one sound short of a full category", 5, {most - 2, 1}, Outcome::kept, Outcome::kept},
        {"sounds enough to fill a category",
         5,
         {most - 1, 1},
         Outcome::kept,
         Outcome::categoryFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps only the category that stands first, which after a kept merge is the one merged by
        // an earlier case. The rest are empty categories made anew, so no sounds carry over into
        // those chosen below.
        catalog.resize(1);
        fillCatalog(c.categories);
        catalogEdits::Categories chosen;
        for (size_t i = 0; i < c.chosenSounds.size(); ++i) {
            // Counts back from the end: with 5 categories and two chosen, these are indexes 4 and
            // 3. Index 0, left from before, is never among them.
            auto& cat = catalog[catalog.size() - 1 - i];
            // The same record fills all the places, so the copies of a merge add up on one
            // dictionary entry: choosing {1, 2} should raise its count by 3.
            cat->questionList.assign(c.chosenSounds[i], recorded);
            chosen.push_back(cat);
        }
        // A copy of the pointers, so the comparisons below check which categories are there and in
        // what order, not what they contain.
        const auto before = catalog;
        const auto added = catalogEdits::addCat(catalog, "Untitled", {0, 0, 0, 1});
        EXPECT_EQ(added.outcome, c.add);
        if (c.add == Outcome::kept) {
            ASSERT_EQ(catalog.size(), before.size() + 1);
            EXPECT_EQ(catalog.front(), added.category);
            EXPECT_EQ(namesOfStored().front().first, "Untitled");
            // Takes the accepted category out again so that the merge starts from the size the
            // case names. Otherwise the first case would reach the merge with a full catalog and
            // be refused.
            catalog.erase(catalog.begin());
        }
        EXPECT_EQ(catalog, before);

        // The lists above were filled directly, without counting holders, so the effect of the
        // merge is measured as a difference from here.
        const int32_t held = holders(recorded->uniqueID);
        // Asked on the same catalog just before the merge, canMerge has to give the outcome that
        // mergeCategories then returns.
        EXPECT_EQ(catalogEdits::canMerge(catalog, chosen), c.merge);
        const auto merged = catalogEdits::mergeCategories(catalog, chosen, {0, 0, 0, 1});
        EXPECT_EQ(merged.outcome, c.merge);
        size_t copies = 0;
        for (size_t n : c.chosenSounds)
            copies += n;
        if (c.merge == Outcome::kept) {
            ASSERT_EQ(catalog.size(), before.size() + 1);
            EXPECT_EQ(catalog.front(), merged.category);
            EXPECT_EQ(merged.category->catName, "Untitled");
            EXPECT_EQ(merged.category->questionList.size(), copies);
            EXPECT_EQ(holders(recorded->uniqueID), held + static_cast<int32_t>(copies));
            EXPECT_EQ(namesOfStored().front().second.size(), copies);
        } else {
            EXPECT_EQ(catalog, before);
            EXPECT_EQ(holders(recorded->uniqueID), held);
        }
    }
}

TEST_F(CatalogEdits, AMergeCopiesTheSoundsInTheCatalogsOrderAndEachCopyHoldsItsFile) {
    auto other = std::make_shared<Subsection>();
    other->catName = "Other";
    auto second = recordedSound("Horn");
    other->questionList.push_back(second);
    catalog.push_back(other);
    // Chosen last first: the copies still follow the catalog.
    const auto r = catalogEdits::mergeCategories(catalog, {other, mine}, {0, 0, 0, 1});
    ASSERT_EQ(r.outcome, Outcome::kept);
    EXPECT_EQ(storedIds("Untitled"), (std::vector<int64_t>{recorded->uniqueID, second->uniqueID}));
    EXPECT_NE(r.category->questionList[0], recorded) << "a copy, not the same record";

    // The originals go; the merged copies keep the files.
    ASSERT_EQ(catalogEdits::removeCategories(catalog, {mine, other}).outcome, Outcome::kept);
    EXPECT_TRUE(fileOnDisk(recorded->uniqueID));
    EXPECT_TRUE(fileOnDisk(second->uniqueID));
    // The merged copies are the last holders of the two files. The earlier removal left one holder
    // each, so the files stayed; this one leaves none, so they go.
    ASSERT_EQ(catalogEdits::removeCategories(catalog, {r.category}).outcome, Outcome::kept);
    EXPECT_FALSE(fileOnDisk(recorded->uniqueID));
    EXPECT_FALSE(fileOnDisk(second->uniqueID));
}

// Runs the same checks over removing a category and removing a sound, each with a normal save, a
// failing save and an empty choice.
TEST_F(CatalogEdits, DeletionsDropTheFilesOnlyOnceTheCatalogWithoutThemIsSaved) {
    struct Case {
        const char* what;
        bool categories; // the category goes, else its sound
        bool chooseNothing;
        bool diskFull;
        Outcome outcome;
        bool fileStays;
    };
    const std::vector<Case> cases{
        {"a category", true, false, false, Outcome::kept, false},
        {"a category on a full disk", true, false, true, Outcome::saveFailed, true},
        {"no category chosen", true, true, false, Outcome::nothingChosen, true},
        {"a sound", false, false, false, Outcome::kept, false},
        {"a sound on a full disk", false, false, true, Outcome::saveFailed, true},
        {"no sound chosen", false, true, false, Outcome::nothingChosen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!mine->questionList.empty()) {
            mine->questionList.clear();
            catalog.erase(catalog.begin());
        }
        ASSERT_NO_FATAL_FAILURE(addMine());
        // What the document held before the deletion; a failed save or an empty choice must leave
        // exactly this.
        const Names stored = namesOfStored();

        catalogEdits::Result r;
        {
            // The limit is set only for the full disk cases and ends with this block, so the
            // checks below work with a disk that takes writes again.
            std::optional<FileSizeLimit> full;
            if (c.diskFull) full.emplace(64);
            if (c.categories)
                r = catalogEdits::removeCategories(catalog, c.chooseNothing
                                                                ? catalogEdits::Categories{}
                                                                : catalogEdits::Categories{mine});
            else
                r = catalogEdits::remove(catalog, *mine,
                                         c.chooseNothing ? catalogEdits::Sounds{}
                                                         : catalogEdits::Sounds{recorded});
        }
        EXPECT_EQ(r.outcome, c.outcome);
        // Only a failed save carries a reason; an empty choice is told by its outcome alone.
        EXPECT_EQ(r.why.empty(), !c.diskFull) << r.why;
        // After a failed save the stored catalog still lists the sound, so dropping its file then
        // would leave the next start with an entry that has no recording.
        EXPECT_EQ(fileOnDisk(recorded->uniqueID), c.fileStays);
        if (c.diskFull || c.chooseNothing)
            EXPECT_EQ(namesOfStored(), stored);
        else if (c.categories)
            EXPECT_EQ(namesOfStored().front().first, "Animals");
        else
            EXPECT_EQ(storedIds("Mine"), std::vector<int64_t>{});
        // A deletion that could not be saved stays in this run: the catalog is saved whole
        // at the next edit, and the sound's file stays until then.
        if (c.diskFull && !c.categories) {
            EXPECT_TRUE(mine->questionList.empty());
        }
    }
}

TEST_F(CatalogEdits, ASavedSoundKeepsItsTakeOnlyWhenItHoldsSoundAndIsStored) {
    // What saveSound is handed as the recording: a clear tone, one too faint to count, a null
    // pointer, the shared clip of a sound never recorded, or the clip the sound already has.
    enum class Take { loud, quiet, none, placeholder, unchanged };
    struct Case {
        const char* what;
        bool isNew;
        Take take;
        Outcome outcome;
        bool listed;      // the category lists the sound afterwards
        bool newFile;     // the sound has a new identifier with its file
        bool placeholder; // the sound is the placeholder of a sound never recorded
    };
    const std::vector<Case> cases{
        {"a new recording", true, Take::loud, Outcome::kept, true, true, false},
        {"a new sound never recorded", true, Take::placeholder, Outcome::kept, true, false, true},
        {"a new sound with a take too quiet", true, Take::quiet, Outcome::nothingRecorded, true,
         false, true},
        {"a new sound without a take", true, Take::none, Outcome::nothingRecorded, true, false,
         true},
        {"a sound recorded again", false, Take::loud, Outcome::kept, true, true, false},
        {"a sound renamed only", false, Take::unchanged, Outcome::kept, true, false, false},
        {"a sound with a take too quiet", false, Take::quiet, Outcome::nothingRecorded, true, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<question> q = c.isNew ? std::make_shared<question>() : recorded;
        if (c.isNew) q->sound = newSoundClip;
        // The identifier and the clip are noted before the save, since a kept recording replaces
        // both on this same object.
        const int64_t before = q->uniqueID;
        const auto previous = q->sound;
        std::shared_ptr<engine::AudioClip> take;
        switch (c.take) {
        case Take::loud:
            take = toneClip("take", 0.4f);
            break;
        case Take::quiet:
            // Same length as the loud take, so only the level in the last argument can be the
            // reason for refusing it.
            take = toneClip("take", 0.4f, 44100, 1, 0.01f);
            break;
        case Take::none:
            break;
        case Take::placeholder:
            take = newSoundClip;
            break;
        case Take::unchanged:
            take = q->sound;
            break;
        }
        const auto r = catalogEdits::saveSound(catalog, *mine, q, "", take);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.why, "");
        // The name is applied in every case, also where the take is refused: nothingRecorded
        // speaks of the recording, not of the whole save.
        EXPECT_EQ(q->soundName, "Untitled Sound");
        const auto& list = mine->questionList;
        EXPECT_EQ(std::find(list.begin(), list.end(), q) != list.end(), c.listed);
        if (c.isNew && c.listed) {
            EXPECT_EQ(list.front(), q) << "a new sound comes first";
        }
        const auto ids = storedIds("Mine");
        EXPECT_EQ(std::find(ids.begin(), ids.end(), q->uniqueID) != ids.end(), c.listed);
        // A kept recording gets an identifier and file of its own instead of overwriting the
        // earlier file, which is removed afterwards.
        if (c.newFile) {
            EXPECT_NE(q->uniqueID, before);
            EXPECT_EQ(q->sound, take);
            EXPECT_TRUE(fileOnDisk(q->uniqueID));
            if (!c.isNew) {
                EXPECT_FALSE(fileOnDisk(before)) << "the earlier recording goes";
            }
        } else if (c.placeholder) {
            // Without a usable take, a new sound shares the identifier of the default clip, so it
            // is listed although it has no recording of its own.
            EXPECT_EQ(q->uniqueID, Globals::defaultAudioClip->uniqueID);
            EXPECT_EQ(q->sound, newSoundClip);
        } else {
            // Covers the sound that is only renamed and the one given a quiet take: a refused take
            // must not cost the recording that was there.
            EXPECT_EQ(q->uniqueID, before);
            EXPECT_EQ(q->sound, previous);
            EXPECT_TRUE(fileOnDisk(q->uniqueID));
        }
        // New sounds go to the front, so the last entry is still the recorded sound that the cases
        // with isNew false work on.
        recorded = mine->questionList.back();
    }
}

TEST_F(CatalogEdits, ARecordingIsNotKeptWhereNoCatalogOfThisRunCanBeStored) {
    // The catalog document cannot be read at the next start: every save of it is refused.
    restart();
    // The real catalog is moved away first so that the blocker can take its path before startUp
    // tries to read it.
    fs::rename(dataDir.path() / "Catalog", dataDir.path() / "Catalog.real");
    kDocumentBlockers.front().make(dataDir.path() / "Catalog");
    catalog = startUp();
    waitForSounds();
    // The precondition of the test: unless the catalog is held, the save below would simply
    // succeed.
    ASSERT_TRUE(GameState::CatalogHeld());
    auto& cat = *catalog.front();
    const size_t sounds = cat.questionList.size();
    // Holds the counter as it stands; the next identifier would be one higher, which is why the
    // last check looks for the file of next + 1.
    const int64_t next = Globals::curSoundUniqueID;

    auto q = std::make_shared<question>();
    q->sound = newSoundClip;
    const auto r = catalogEdits::saveSound(catalog, cat, q, "Kept?", toneClip("take", 0.4f));
    EXPECT_EQ(r.outcome, Outcome::notKept);
    // The reason has to name the path of the document that blocks saving, so the page can show
    // which file it is.
    EXPECT_NE(r.why.find((dataDir.path() / "Catalog").string()), std::string::npos) << r.why;
    EXPECT_EQ(cat.questionList.size(), sounds);
    EXPECT_EQ(q->sound, newSoundClip);
    EXPECT_EQ(Globals::curSoundUniqueID, next) << "no identifier was handed out";
    EXPECT_FALSE(fileOnDisk(next + 1)) << "no file was written";
}

TEST_F(CatalogEdits, RenameAndRestoreSaveTheCatalog) {
    ASSERT_EQ(catalogEdits::updateCatName(catalog, *mine, "Bells").outcome, Outcome::kept);
    EXPECT_EQ(namesOfStored().front().first, "Bells");
    EXPECT_FALSE(Globals::zqVisuals);
    // This category name also switches zqVisuals on, which the ordinary rename above leaves off.
    catalogEdits::updateCatName(catalog, *mine, "QzHiddenView");
    EXPECT_TRUE(Globals::zqVisuals);

    const int32_t held = holders(100);
    // The defaults are added beside those still present, not in place of them, so Animals and
    // Machines appear twice and sound 100 gains one holder.
    ASSERT_EQ(catalogEdits::restoreDefaultSounds(catalog, defaults).outcome, Outcome::kept);
    EXPECT_EQ(namesOf(catalog), (Names{{"QzHiddenView", {recorded->uniqueID}},
                                       {"Animals", {100, 101}},
                                       {"Machines", {102}},
                                       {"Animals", {100, 101}},
                                       {"Machines", {102}}}));
    EXPECT_EQ(namesOfStored(), namesOf(catalog));
    EXPECT_EQ(holders(100), held + 1);

    // Declared outside the block so the result outlives the size limit, which ends before the
    // checks.
    catalogEdits::Result r;
    {
        FileSizeLimit full(64);
        r = catalogEdits::updateCatName(catalog, *mine, "Chimes");
    }
    EXPECT_EQ(r.outcome, Outcome::saveFailed);
    EXPECT_FALSE(r.why.empty());
    EXPECT_EQ(mine->catName, "Chimes") << "kept in this run";
}
