// The menu while the stored sounds load: only what touches a sound not attached yet waits,
// and says so.
#include "MenuFixture.h"

#include <optional>

#include "store/SavedSoundLoader.h"
#include "support/StalledReads.h"

class LoadingSounds : public MenuFixture {
  protected:
    // A restart whose first stored sound stalls: the loading waits on it.
    void SetUp() override {
        boot();
        menu->categories.addCat("Mine", {1, 0, 0, 1});
        openCategory("Mine");
        for (const char* name : {"Hum", "Whistle"}) {
            ASSERT_TRUE(press("addOne"));
            ASSERT_TRUE(engine::ui::enterText(
                *menu->sounds.changesUI->getComponentInChildren<engine::InputField>(), name));
            recordInPopup(tone(0.5));
            ASSERT_TRUE(press("saveAndCloseEditablePopUp"));
            advance(1.3);
        }
        // "Whistle" was saved last and is listed first.
        stalled.emplace(std::set{soundFile(100002)});
        restart();
        ASSERT_TRUE(SavedSoundLoader::loading());
    }
    void TearDown() override {
        release();
        MenuFixture::TearDown();
    }
    // The disk comes back: the file is read (on a real thread, waited for on the wall clock),
    // and the loading ends.
    bool release() {
        stalled->release();
        return soundsLoaded();
    }
    std::optional<StalledReads> stalled;
    engine::GameObject* notice() { return scene().find("loadingSoundsUI"); }
    std::string noticeText() {
        return notice()->find("Message")->getComponent<engine::Text>()->text;
    }
};

TEST_F(LoadingSounds, OnlyPressesOnSoundsNotAttachedYetWaitAndSaySo) {
    advance(0.5);
    EXPECT_FALSE(shown(notice())) << "nothing waits yet";
    // Presses that do not touch those sounds work at once.
    const size_t categories = menu->subsec.size();
    openCategory("Mine");
    EXPECT_EQ(Globals::menuState, Globals::menuTab::editCategory);

    // Editing or deleting a sound that has no clip yet waits, and the notice says why.
    ASSERT_TRUE(press("callEdit", "Hum"));
    EXPECT_FALSE(shown(menu->sounds.changesUI));
    EXPECT_TRUE(shown(notice()));
    EXPECT_EQ(noticeText(), "Loading your sounds\u2026 0 of 2");
    ASSERT_TRUE(toggle("toggleChange", "Hum"));
    ASSERT_TRUE(press("askDeleteSounds"));
    ASSERT_TRUE(press("remove"));
    EXPECT_EQ(category("Mine")->questionList.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(soundFile(100001)));

    ASSERT_TRUE(release());
    advance(0.1);
    EXPECT_FALSE(shown(notice())) << "gone once every sound is attached";
    EXPECT_NE(category("Mine")->questionList[1]->sound, nullptr);
    ASSERT_TRUE(press("callEdit", "Hum"));
    EXPECT_TRUE(shown(menu->sounds.changesUI));
    EXPECT_EQ(menu->subsec.size(), categories);
}
