// Presses in quick and unusual orders: one page at a time, rows of the page's own records,
// guards held to the end of what they guard, a take that goes on through a rebuild.
#include <set>

#include "MenuFixture.h"
#include "audio/AudioRecorder.h"
#include "menu/QuestionUI.h"
#include "state/player.h"

namespace {

class PressOrder : public MenuFixture {
  protected:
    void SetUp() override { boot(); }

    std::vector<engine::GameObject*> pages() const {
        return {menu->mainMenuUI,   menu->categoryUI,        menu->editCategoryUI,
                menu->chooseCatUI,  menu->GameSetupUI,       menu->setup.chooseQuestionsUI,
                menu->playerMenuUI, menu->aboutMenuUI,       menu->settingsMenuUI,
                menu->tipsMenuUI,   menu->instructionMenuUI, menu->creditsMenuUI};
    }
    int shownPages() const {
        int n = 0;
        for (auto* p : pages())
            n += shown(p);
        return n;
    }
    // Runs frames for `seconds`; false when two pages were ever shown together.
    bool onePageAtATimeFor(double seconds) {
        bool once = shownPages() <= 1;
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
            engine->frame(1.0f / 60.0f);
            once = once && shownPages() <= 1;
        }
        return once;
    }
    // The records that the shown rows of a page stand for.
    std::vector<question*> shownRows(engine::GameObject* page) const {
        std::vector<question*> out;
        for (auto* ui : page->getComponentsInChildren<QuestionUI>(false))
            if (ui->questionRef) out.push_back(ui->questionRef.get());
        return out;
    }
    static bool allOf(const std::vector<question*>& rows, const Subsection& cat) {
        std::set<const question*> own;
        for (auto& q : cat.questionList)
            own.insert(q.get());
        for (auto* q : rows)
            if (!own.count(q)) return false;
        return true;
    }
    void toSetUpOf(const std::string& catName) {
        auto p = std::make_shared<player>();
        p->playerName = "Ann";
        Globals::playerList.push_back(p);
        Globals::menuState = Globals::menuTab::chooseCat;
        menu->updateUI();
        ASSERT_TRUE(press("chooseSub", catName));
        advance(1.3);
        ASSERT_TRUE(shown(menu->GameSetupUI));
    }
};

TEST_F(PressOrder, OverlappingRebuildsShowOnlyTheRowsOfTheLastCategory) {
    auto animals = category("Animals");
    auto household = category("Household");
    // Two rebuilds of the edit page under way at once, the second for another category.
    menu->sounds.editCatagory(animals);
    advance(0.1);
    menu->sounds.editCatagory(household);
    advance(2.0);
    auto rows = shownRows(menu->editCategoryUI);
    EXPECT_EQ(rows.size(), household->questionList.size());
    EXPECT_TRUE(allOf(rows, *household));
    for (auto& q : animals->questionList)
        EXPECT_FALSE(q->boundUI) << q->soundName;
    // Building the page again replaces its rows.
    menu->sounds.setCategoryList();
    EXPECT_EQ(shownRows(menu->editCategoryUI).size(), household->questionList.size());
    EXPECT_FALSE(Globals::globalMutex || Globals::globalMutexStart);

    // The next category's page shows its own rows only.
    ASSERT_TRUE(press("exitSub"));
    ASSERT_TRUE(press("editPage", "Animals"));
    advance(1.3);
    rows = shownRows(menu->editCategoryUI);
    EXPECT_EQ(rows.size(), animals->questionList.size());
    EXPECT_TRUE(allOf(rows, *animals));
}

TEST_F(PressOrder, ASaveHoldsItsGuardsUntilThePageIsRebuilt) {
    menu->categories.addCat("Mine", {1, 0, 0, 1});
    openCategory("Mine");
    ASSERT_TRUE(press("addOne"));
    ASSERT_TRUE(press("saveAndCloseEditablePopUp"));
    advance(0.1);
    ASSERT_TRUE(press("exitSub")); // dropped: the rebuild is still to come
    ASSERT_TRUE(press("addOne"));  // dropped too
    EXPECT_FALSE(shown(menu->sounds.changesUI));
    EXPECT_EQ(Globals::menuState, Globals::menuTab::editCategory);
    EXPECT_TRUE(Globals::globalMutex && Globals::globalMutexStart);
    advance(1.2);
    EXPECT_FALSE(Globals::globalMutex || Globals::globalMutexStart || Globals::globalMutexSound);
    EXPECT_EQ(shownRows(menu->editCategoryUI).size(), 1u);
}

TEST_F(PressOrder, ATakeInThePopupGoesOnThroughARebuildOfItsPage) {
    menu->categories.addCat("Mine", {1, 0, 0, 1});
    addCategoryOf(2, "Two");
    openCategory("Two");
    ASSERT_TRUE(press("addOne"));
    auto* recorder = menu->sounds.changesUI->getComponentInChildren<AudioRecorder>(true);
    mic->feed(tone(0.4));
    ASSERT_TRUE(press("recordCat"));
    // A deletion rebuilds the page while the popup records.
    ASSERT_TRUE(toggle("toggleChange", "Two 1"));
    ASSERT_TRUE(press("askDeleteSounds"));
    ASSERT_TRUE(press("remove"));
    advance(1.5);
    EXPECT_EQ(shownRows(menu->editCategoryUI).size(), 1u);
    EXPECT_TRUE(shown(menu->sounds.changesUI));
    ASSERT_TRUE(recorder->isRecording) << "the capture goes on";
    // Opening the popup afresh would throw the take away: it waits for the stop.
    ASSERT_TRUE(press("callEdit", "Two 2"));
    ASSERT_TRUE(press("addOne"));
    ASSERT_TRUE(recorder->isRecording);
    EXPECT_FALSE(menu->sounds.currentQuestion->boundUI) << "still the new sound";
    ASSERT_TRUE(press("recordCat")); // the stop press stops it
    EXPECT_FALSE(recorder->isRecording);
    EXPECT_FALSE(Globals::isRecording);
    ASSERT_TRUE(recorder->soundRecorded);
    EXPECT_LT(recorder->soundRecorded->samples(), 44100) << "trimmed";
}

TEST_F(PressOrder, ATabPressAndTheChoiceOfSoundsShowOnePageInEitherOrder) {
    addCategoryOf(3, "Three");
    // The tab first, then the choice: the choice is the newer page change.
    toSetUpOf("Three");
    ASSERT_TRUE(press("setMenu", "Back"));
    ASSERT_TRUE(press("ChooseQuestions"));
    EXPECT_TRUE(onePageAtATimeFor(2.5));
    EXPECT_TRUE(shown(menu->setup.chooseQuestionsUI));
    EXPECT_FALSE(Globals::globalMutex || Globals::globalMutexStart);

    // The choice first, then the tab that leads back to the set-up page's categories.
    Globals::menuState = Globals::menuTab::GameSetup;
    menu->updateUI();
    ASSERT_TRUE(press("ChooseQuestions"));
    ASSERT_TRUE(press("setMenu", "Back"));
    EXPECT_TRUE(onePageAtATimeFor(2.5));
    EXPECT_TRUE(shown(menu->chooseCatUI));
    EXPECT_FALSE(Globals::globalMutex || Globals::globalMutexStart);
}

TEST_F(PressOrder, EveryPageOfAGameLeadsBackToTheMainPage) {
    addCategoryOf(3, "Three");
    // From the player page's count step, its name step and the category choice.
    struct Case {
        const char* what;
        std::function<void()> reach;
        int backs; // Back presses to the main page
    };
    const Case cases[] = {
        {"count step", [] {}, 1},
        {"name step", [this] { ASSERT_TRUE(press("validateNumOfPlayers")); }, 1},
        {"category choice",
         [this] {
             ASSERT_TRUE(engine::ui::enterText(*input("countField"), "1"));
             ASSERT_TRUE(press("validateNumOfPlayers"));
             ASSERT_TRUE(press("SetNameScreen"));
             ASSERT_TRUE(shown(menu->chooseCatUI));
         },
         2},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(press("setMenu", "Play")) << c.what;
        advance(1.3);
        ASSERT_TRUE(shown(menu->playerMenuUI)) << c.what;
        c.reach();
        for (int i = 0; i < c.backs; ++i) {
            ASSERT_TRUE(press("setMenu", "Back")) << c.what;
            advance(1.3);
        }
        EXPECT_TRUE(shown(menu->mainMenuUI)) << c.what;
        EXPECT_EQ(shownPages(), 1) << c.what;
        EXPECT_FALSE(Globals::globalMutexStart) << c.what;
    }
}

} // namespace
