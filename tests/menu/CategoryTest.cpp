/*
 * Drives the categories page through its controls and checks three things after each step: the
 * categories in memory, the panels shown and the sound files with their reference counts. Each
 * test starts from a booted menu on that page. Tiles are selected first and an operation is
 * pressed afterwards, because merging and deleting work on the current selection. Tests that call
 * restart look at what the stored catalog kept.
 */
#include "MenuFixture.h"
#include "audio/SaveWav.h"
#include "engine/ObjectStoreWriter.h"
#include "menu/SubsectionUI.h"
#include "state/AudioClipFile.h"
#include "store/CatalogEdits.h"
#include "store/GameState.h"

// The categories page: adding, merging, deleting and renaming, with the sound files'
// lifecycle.
class Categories : public MenuFixture {
  protected:
    void SetUp() override {
        boot();
        showPage();
    }
    void showPage() {
        Globals::menuState = Globals::menuTab::categories;
        menu->updateUI();
    }
    void select(const std::string& name) {
        menu->updateUI(); // fresh tiles, nothing selected
        // A failed ASSERT in a helper leaves only the helper, so the calling test runs on with
        // nothing selected.
        ASSERT_TRUE(toggle("toggle", name));
    }
    // The delete control, then its confirmation.
    void removeSelected() {
        ASSERT_TRUE(press("askDeleteCategories"));
        ASSERT_TRUE(press("removeCategories"));
    }
    // A user sound with its file and dictionary entry, in the named category.
    int64_t addUserSound(const std::string& catName, const std::string& soundName) {
        // 44100 frames at 44100 Hz make one second, the length of the tone that fills it.
        auto clip = engine::AudioClip::create(soundName, 44100, 1, 44100);
        clip->setData(tone(1.0), 0);
        auto q = std::make_shared<question>();
        q->soundName = soundName;
        q->uniqueID = Globals::GenUniqueID();
        q->sound = clip;
        catalogEdits::addAudioClipToDictionary(*q);
        EXPECT_TRUE(SaveWav::Save2(std::to_string(q->uniqueID), clip));
        category(catName)->questionList.push_back(q);
        // Saved at once, so the stored catalog knows the sound before a test deletes or merges it.
        GameState().SaveCatalog(menu->subsec);
        return q->uniqueID;
    }
    void addEmptyCategories(size_t total) {
        // Does nothing when there are already that many categories; otherwise it relies on addCat
        // adding one at each pass.
        while (menu->subsec.size() < total)
            menu->categories.addCat("Filler", {0, 0, 0, 1});
    }
};

TEST_F(Categories, AddPutsAnUntitledCategoryFirstUntilTheLimit) {
    // Starting from 99, the first press reaches the limit of 100 exactly and the second is the
    // first one refused.
    addEmptyCategories(99);
    ASSERT_TRUE(press("addCat"));
    ASSERT_EQ(menu->subsec.size(), 100u);
    EXPECT_EQ(menu->subsec.front()->catName, "Untitled");
    EXPECT_EQ(menu->subsec.front()->catColor.a, 0.5f);
    EXPECT_TRUE(menu->subsec.front()->boundUI);
    EXPECT_FALSE(Globals::globalMutex);

    ASSERT_TRUE(press("addCat"));
    EXPECT_EQ(menu->subsec.size(), 100u);
    EXPECT_TRUE(shown(menu->categories.numberOfSupportedCategoriesUI));
    EXPECT_FALSE(Globals::globalMutex);
    ASSERT_TRUE(press("tooManyError"));
    EXPECT_FALSE(shown(menu->categories.numberOfSupportedCategoriesUI));
}

TEST_F(Categories, AMergeRefusedWhileAChangeRunsStillClosesTheDeleteQuestion) {
    select("Animals");
    const auto count = menu->subsec.size();
    ASSERT_TRUE(press("askDeleteCategories"));
    // Set only after the question is open, so that the merge press alone meets the held guard.
    Globals::globalMutex = true;
    ASSERT_TRUE(press("mergeCategories"));
    EXPECT_FALSE(shown(menu->categories.confirmDeleteCategories));
    EXPECT_EQ(menu->subsec.size(), count) << "nothing merged";
    Globals::globalMutex = false;
}

TEST_F(Categories, MergeCopiesTheSelectedSoundsAndCountsTheirReferences) {
    const int64_t id = addUserSound("Animals", "Bark");
    select("Animals");
    ASSERT_TRUE(press("mergeCategories"));
    auto merged = menu->subsec.front();
    EXPECT_EQ(merged->catName, "Untitled");
    ASSERT_EQ(merged->questionList.size(), category("Animals")->questionList.size());
    // The merged entry is another object with the same identifier, so both categories refer to one
    // sound file. That is why the count below is 2.
    EXPECT_NE(merged->questionList.back(), category("Animals")->questionList.back());
    EXPECT_EQ(merged->questionList.back()->uniqueID, id);
    EXPECT_EQ(referenceCount(id), 2);
    EXPECT_EQ(events().back(), "merge");

    // Deleting the original keeps the file that the merged copy still uses...
    select("Animals");
    removeSelected();
    EXPECT_FALSE(category("Animals"));
    EXPECT_TRUE(std::filesystem::exists(soundFile(id)));
    EXPECT_EQ(referenceCount(id), 1);
    // ...and deleting the copy takes it.
    select("Untitled");
    removeSelected();
    EXPECT_FALSE(std::filesystem::exists(soundFile(id)));
    // The counts run 2, 1 and then -1, not 0, for a sound that no category holds any more.
    EXPECT_EQ(referenceCount(id), -1);
    EXPECT_FALSE(Globals::globalMutex);
}

TEST_F(Categories, MergeRefusals) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<engine::GameObject*()> panel;
    };
    // The cases run on one menu and their categories pile up. The one that fills the list to 100
    // stands last, since a full list takes no further category. The panel is looked up through a
    // function after the press.
    const Case cases[] = {
        {"nothing selected", [] {},
         [this] { return menu->categories.mustSelectCategoriesToMergeUI; }},
        {"only empty categories",
         [this] {
             menu->categories.addCat("Empty", {0, 0, 0, 1});
             select("Empty");
         },
         [this] { return menu->categories.mustSelectCategoriesToMergeUI; }},
        {"100 sounds",
         [this] {
             addCategoryOf(100, "Big");
             select("Big");
         },
         [this] { return menu->categories.numberOfSupportedSoundsInCategoryMergeUI; }},
        {"100 categories",
         [this] {
             addEmptyCategories(100);
             select("Animals");
         },
         [this] { return menu->categories.numberOfSupportedCategoriesUI; }},
    };
    for (const Case& c : cases) {
        c.prepare();
        // Counted after prepare, which may add categories itself; only the press must leave the
        // number alone.
        const size_t before = menu->subsec.size();
        ASSERT_TRUE(press("mergeCategories")) << c.what;
        EXPECT_EQ(menu->subsec.size(), before) << c.what;
        EXPECT_TRUE(shown(c.panel())) << c.what;
        EXPECT_FALSE(Globals::globalMutex) << c.what;
        // The first two cases expect the same panel, so it is closed in between; left open, it
        // would satisfy the second case without a new refusal.
        menu->tooManyError();
    }
}

TEST_F(Categories, MergingNinetyNineSoundsSucceeds) {
    // One sound below the 100 that MergeRefusals sees refused, so the two tests pin the limit from
    // both sides.
    addCategoryOf(99, "Big");
    select("Big");
    ASSERT_TRUE(press("mergeCategories"));
    EXPECT_EQ(menu->subsec.front()->questionList.size(), 99u);
}

TEST_F(Categories, DeletingSeveralKeepsTheOrderOfTheOthers) {
    std::vector<std::string> before;
    for (auto& c : menu->subsec)
        before.push_back(c->catName);
    // Positions 0 and 2 are deleted, and two others have to remain for their order to mean
    // anything: A, B, C, D must become B, D.
    ASSERT_GE(before.size(), 4u);
    menu->updateUI();
    ASSERT_TRUE(toggle("toggle", before[0]));
    ASSERT_TRUE(toggle("toggle", before[2]));
    ASSERT_TRUE(press("askDeleteCategories"));
    EXPECT_TRUE(shown(menu->categories.confirmDeleteCategories));
    ASSERT_TRUE(press("removeCategories"));
    std::vector<std::string> after;
    for (auto& c : menu->subsec)
        after.push_back(c->catName);
    // The higher position goes first; erasing position 0 before it would move the third name to
    // position 1.
    before.erase(before.begin() + 2);
    before.erase(before.begin());
    EXPECT_EQ(after, before);
    EXPECT_EQ(referenceCount(1), 10); // built-in sounds leave the dictionary alone
    EXPECT_FALSE(shown(menu->categories.confirmDeleteCategories));
}

TEST_F(Categories, AFailedSaveKeepsTheFilesOfDeletedSounds) {
    const int64_t id = addUserSound("Animals", "Bark");
    select("Animals");
    // The catalog can no longer be written: its document's place is taken by a folder. (The
    // earlier saves are on disk; the failure is found on the writer thread and shown at the
    // next frame.)
    engine::ObjectStoreWriter::flush();
    std::filesystem::remove(dataDir.path() / "Catalog");
    // The inner folder keeps the blocking one from being empty, so a plain remove cannot clear it
    // out of the way either.
    std::filesystem::create_directories(dataDir.path() / "Catalog" / "blocked");
    removeSelected();
    EXPECT_FALSE(category("Animals"));
    // The category is gone from memory, but the stored catalog could not follow, so the sound file
    // has to stay.
    EXPECT_TRUE(std::filesystem::exists(soundFile(id)));
    advance(0.02);
    EXPECT_TRUE(shown(Globals::diskErrorConfigUI.get()));
}

TEST_F(Categories, RenamingThroughThePopup) {
    openCategory("Animals");
    ASSERT_TRUE(press("enablePopDelayed"));
    EXPECT_TRUE(Globals::globalMutex);
    // The popup's wait is 0.5 s; 0.6 s is just past it, and the guard taken by the press must be
    // free by then.
    advance(0.6);
    EXPECT_FALSE(Globals::globalMutex);
    auto* name = input("inputReciever");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, "Animals");

    struct Case {
        std::string typed, stored;
        bool diagrams;
    };
    // The cases run in order on one category. An empty name is stored as Untitled, and the last
    // two differ only in upper and lower case: the lower-case spelling must leave zqVisuals off.
    for (const Case& c : {Case{"", "Untitled", false}, Case{"Birds", "Birds", false},
                          Case{"qzhiddenview", "qzhiddenview", false},
                          Case{"QzHiddenView", "QzHiddenView", true}}) {
        ASSERT_TRUE(engine::ui::enterText(*name, c.typed));
        ASSERT_TRUE(press("saveCatName"));
        EXPECT_EQ(menu->sounds.editedSubsection->catName, c.stored);
        EXPECT_EQ(menu->sounds.field->text, c.stored);
        EXPECT_EQ(Globals::zqVisuals, c.diagrams) << c.typed;
    }
    // The tile of the categories page follows, and the stored catalog too.
    auto* tile = menu->sounds.editedSubsection->boundUI.get();
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->getComponentInChildren<engine::InputField>(true)->text, "QzHiddenView");
    // Reads the catalog back from disk, which separates what was stored (the name) from what lived
    // only in memory (zqVisuals).
    restart();
    EXPECT_TRUE(category("QzHiddenView"));
    EXPECT_FALSE(Globals::zqVisuals); // not stored
}

TEST_F(Categories, TypingOverTheEditPagesNameRenamesTheCategory) {
    openCategory("Animals");
    auto* name = input("field");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, "Animals");
    // The empty name comes second, so Untitled is the name that the restart below has to find.
    for (const auto& [typed, stored] :
         {std::pair<std::string, std::string>{"Beasts", "Beasts"}, {"", "Untitled"}}) {
        ASSERT_TRUE(engine::ui::enterText(*name, typed));
        EXPECT_EQ(menu->sounds.editedSubsection->catName, stored);
        EXPECT_EQ(name->text, stored);
        EXPECT_EQ(
            menu->sounds.editedSubsection->boundUI->getComponentInChildren<engine::InputField>(true)
                ->text,
            stored);
    }
    restart();
    EXPECT_TRUE(category("Untitled"));
    EXPECT_FALSE(category("Animals"));
}
