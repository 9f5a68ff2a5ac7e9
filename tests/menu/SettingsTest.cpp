/*
 * Tests the settings page: its selectors, saving over a restart, and restoring the default
 * categories. Each test starts with the page already open, and its changes go through button
 * presses, as a player's would. A selector's choice reaches Globals only through the save button
 * behind the affirmation, and a restore likewise takes two presses, one to ask and one to confirm.
 */
#include "MenuFixture.h"

#include "state/AudioClipFile.h"
#include "store/SavedSoundLoader.h"
#include "support/StalledReads.h"

class Settings : public MenuFixture {
  protected:
    void SetUp() override {
        boot();
        open();
    }
    // Opening the page again sets the selectors from Globals, which is how the tests see whether a
    // choice was kept.
    void open() {
        Globals::menuState = Globals::menuTab::settings;
        menu->updateUI();
    }
};

TEST_F(Settings, TheSelectorsShowTheSettingsAndLeavingWithoutSavingChangesNothing) {
    EXPECT_EQ(menu->settings.accuracySelector->index, 1);
    EXPECT_EQ(menu->settings.accuracySelector->items[2].title, "Detailed");
    EXPECT_EQ(menu->settings.difficultySelector->items[1].title, "Medium");
    // Index 2 is Hard while the game starts on Easy, so a choice that leaked out on leaving would
    // show.
    ASSERT_TRUE(engine::ui::selectIndex(*menu->settings.difficultySelector, 2));
    ASSERT_TRUE(press("exitSettings"));
    EXPECT_EQ(Globals::difficulty, Globals::Difficulty::Easy);
    EXPECT_TRUE(shown(menu->mainMenuUI));
    open();
    EXPECT_EQ(menu->settings.difficultySelector->index, 0);
}

TEST_F(Settings, SavedSettingsHoldAfterARestart) {
    ASSERT_TRUE(engine::ui::selectIndex(*menu->settings.accuracySelector, 2));
    ASSERT_TRUE(engine::ui::selectIndex(*menu->settings.difficultySelector, 2));
    ASSERT_TRUE(press("confirmSettings"));
    EXPECT_TRUE(shown(menu->settings.settingAffirmation));
    ASSERT_TRUE(press("saveAccuracySettings"));
    EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Detailed);
    EXPECT_EQ(Globals::difficulty, Globals::Difficulty::Hard);
    // The restart clears Globals, so the values checked next have to come from the data folder.
    restart();
    EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Detailed);
    EXPECT_EQ(Globals::difficulty, Globals::Difficulty::Hard);
    open();
    EXPECT_EQ(menu->settings.accuracySelector->index, 2);
}

TEST_F(Settings, RestoringTwiceAppendsTheDefaultCategoriesTwice) {
    const auto& defaults = Globals::defaultCat->subsec;
    const size_t before = menu->subsec.size();
    const int64_t firstId = defaults[0].questionList[0].uniqueID;
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(press("confirmRestoreToDefalts"));
        ASSERT_TRUE(press("restoreDefaultSounds"));
        EXPECT_FALSE(shown(menu->settings.restoreToDefaltsAffirmation));
        // Counts from the size before the first round, so the second round has to add a full set
        // again instead of replacing the first.
        ASSERT_EQ(menu->subsec.size(), before + round * defaults.size());
        // Absent from the dictionary at first (a first run holds only 1 and 2): added, then
        // counted.
        EXPECT_EQ(referenceCount(firstId), round);
    }
    // Restored categories go to the end, so the old size is the index of the first one.
    const auto& restored = *menu->subsec[before];
    EXPECT_EQ(restored.catName, defaults[0].catName);
    EXPECT_EQ(restored.catColor, defaults[0].catColor);
    ASSERT_EQ(restored.questionList.size(), defaults[0].questionList.size());
    EXPECT_EQ(restored.questionList[1]->soundName, defaults[0].questionList[1].soundName);
    EXPECT_EQ(events().back(), "restore");
    const size_t stored = menu->subsec.size();
    restart();
    EXPECT_EQ(menu->subsec.size(), stored);
}

TEST_F(Settings, RestoreLimitAndItsWaitForTheSoundLoader) {
    // At 99 categories the restore is still offered, although it then takes the list past 100;
    // only the next request is refused.
    while (menu->subsec.size() < 99)
        menu->categories.addCat("Filler", {0, 0, 0, 1});
    ASSERT_TRUE(press("confirmRestoreToDefalts"));
    EXPECT_TRUE(shown(menu->settings.restoreToDefaltsAffirmation));
    // While stored sounds load (one waits on a stalled disk), the restore waits and says so.
    auto stored = std::make_shared<question>();
    stored->uniqueID = 100500;
    // The stall has to be in place before the loader starts, or the read could finish first.
    StalledReads stalled({soundFile(100500)});
    SavedSoundLoader::start({stored}, {});
    ASSERT_TRUE(SavedSoundLoader::loading());
    ASSERT_TRUE(press("restoreDefaultSounds"));
    // The confirmed restore is held, not dropped: the count stays at 99 now and grows after the
    // release without another press.
    advance(0.5);
    EXPECT_EQ(menu->subsec.size(), 99u);
    EXPECT_TRUE(shown(scene().find("loadingSoundsUI")));
    stalled.release();
    ASSERT_TRUE(soundsLoaded());
    advance(0.1);
    EXPECT_GT(menu->subsec.size(), 100u);
    EXPECT_FALSE(shown(scene().find("loadingSoundsUI")));
    ASSERT_TRUE(press("confirmRestoreToDefalts"));
    EXPECT_TRUE(shown(menu->settings.numberOfSupportedCategoriesRestoreUI));
    EXPECT_FALSE(shown(menu->settings.restoreToDefaltsAffirmation));
}
