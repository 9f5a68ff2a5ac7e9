/*
 * Takes the set-up page from a chosen pool to a quiz, by a random draw or by toggled rows, and
 * checks the limits, the panels and the guards on the way. The current quiz first holds the whole
 * pool; a successful start narrows it to the sounds to be played, and a refused one leaves it
 * whole. Many tests keep the round from starting by raising the recording flag, because the drawn
 * quiz can then be read and the page used again. Waits in game time stand between a press and its
 * effect.
 */
#include <set>

#include "MenuFixture.h"
#include "menu/QuestionUI.h"
#include "state/player.h"

// Building the quiz: the pool, the random start and the start with chosen sounds.
class GameSetup : public MenuFixture {
  protected:
    void SetUp() override {
        boot();
        for (const char* name : {"Ann", "Bob"}) {
            auto p = std::make_shared<player>();
            p->playerName = name;
            Globals::playerList.push_back(p);
        }
    }
    // A category of `easy` Easy and `hard` Hard sounds (distinct clips).
    std::shared_ptr<Subsection> makeCategory(const std::string& name, int easy, int hard) {
        // The Easy sounds come first: with 4 and 3, positions 0 to 3 are Easy and 4 to 6 Hard.
        // Identifiers start at 500 in every category, so they are distinct only within one; tests
        // tell sounds apart by name.
        auto cat = std::make_shared<Subsection>();
        cat->catName = name;
        for (int i = 0; i < easy + hard; ++i) {
            auto q = std::make_shared<question>();
            q->soundName = name + std::to_string(i);
            q->uniqueID = 500 + i;
            q->difficulty = i < easy ? Globals::Difficulty::Easy : Globals::Difficulty::Hard;
            q->sound = engine::AudioClip::create(q->soundName, 22050, 1, 44100);
            q->sound->setData(tone(0.5, 300 + 40 * i), 0);
            cat->questionList.push_back(q);
        }
        // Put into the menu's list in memory only; nothing is saved here. Tiles for it appear with
        // the next updateUI, which enterSetup calls.
        menu->subsec.insert(menu->subsec.begin(), cat);
        return cat;
    }
    // From the choose-category page: the tile of that category (or the all-categories
    // control with an empty name), then the set-up page 1.2 s later.
    void enterSetup(const std::string& catName) {
        Globals::menuState = Globals::menuTab::chooseCat;
        menu->updateUI();
        const bool pressed = catName.empty() ? press("chooseAll") : press("chooseSub", catName);
        ASSERT_TRUE(pressed);
        // Slightly more than the 1.2 s wait, so the page must be up when the helper returns.
        advance(1.3);
        ASSERT_TRUE(shown(menu->GameSetupUI));
    }
    // A random start of `typed` sounds with the round held back, so that the drawn quiz stays
    // to be looked at; the set-up page comes back.
    void randomStartHeldBack(const std::string& typed) {
        // After an earlier held-back start the number field may still be showing, and then the
        // control is not pressed again.
        if (!shown(menu->setup.NumRandomQuestionsUI)) {
            ASSERT_TRUE(press("chooseRandomSounds"));
        }
        ASSERT_TRUE(engine::ui::enterText(*menu->setup.numQuestions, typed));
        Globals::isRecording = true; // the round cannot start under a recording
        ASSERT_TRUE(press("StartGame"));
        advance(0.6);
        // Lowered only after the wait, since the round would begin within it. Left up, it would
        // hold back later starts too.
        Globals::isRecording = false;
    }
    std::vector<std::string> quizNames() const {
        std::vector<std::string> out;
        for (auto& q : Globals::currentQuiz->questionList)
            out.push_back(q->soundName);
        return out;
    }
};

TEST_F(GameSetup, RandomStartPlaysTheWholeSmallPoolInRandomOrder) {
    auto cat = makeCategory("Five", 5, 0);
    enterSetup("Five");
    ASSERT_TRUE(press("chooseRandomSounds"));
    EXPECT_TRUE(shown(menu->setup.NumRandomQuestionsUI));
    EXPECT_FALSE(shown(menu->setup.gameSetupChooseQuestionsUI));
    // The blanks around the number are accepted, and 12 is cut to the pool's 5 sounds although it
    // is above ten.
    ASSERT_TRUE(engine::ui::enterText(*menu->setup.numQuestions, " 12 "));
    ASSERT_TRUE(press("StartGame"));
    advance(0.6);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::disabled);
    EXPECT_NE(Globals::currentState, Globals::State::Start);
    EXPECT_FALSE(shown(menu->GameSetupUI));
    const auto names = quizNames();
    // Compared as a set because the order changes from draw to draw; five different names also
    // mean that no sound was drawn twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 5u);
    EXPECT_EQ(Globals::currentQuiz->totalQuestions, 5);
    EXPECT_EQ(Globals::numRandomQuestions, 5);
    EXPECT_EQ(cat->questionList.size(), 5u); // the category itself is untouched
    const std::vector<std::string> started = {"start", "startgame", "startrandom", "Easy"};
    EXPECT_EQ(events(), started);
}

TEST_F(GameSetup, RandomStartRefusesNumbersOutsideOneToTen) {
    // The pool has to be larger than ten: with a small one, a number that is too high is cut to
    // the pool's size and not refused.
    makeCategory("Twelve", 12, 0);
    enterSetup("Twelve");
    for (const char* typed : {"11", "0", "-2", "three", "", "2.5"}) {
        randomStartHeldBack(typed);
        EXPECT_TRUE(shown(menu->setup.numberSoundsSuportedRandomUI)) << typed;
        // A refusal leaves the quiz as the whole pool and the number at its former 3, so the next
        // case starts from the same place.
        EXPECT_EQ(Globals::currentQuiz->questionList.size(), 12u) << typed;
        EXPECT_EQ(Globals::numRandomQuestions, 3) << typed;
        EXPECT_FALSE(Globals::globalMutexStart) << typed;
        ASSERT_TRUE(press("numberSoundsSupportedOff"));
        EXPECT_FALSE(shown(menu->setup.numberSoundsSuportedRandomUI));
    }
}

TEST_F(GameSetup, ARoundThatDoesNotStartBringsTheSetUpPageBack) {
    makeCategory("Five", 5, 0);
    enterSetup("Five");
    randomStartHeldBack("2");
    EXPECT_EQ(Globals::currentState, Globals::State::Start);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::GameSetup);
    EXPECT_TRUE(shown(menu->GameSetupUI));
    // The draw has been made even though the round did not start: the quiz holds 2 sounds, not the
    // pool's 5.
    EXPECT_EQ(quizNames().size(), 2u);
}

TEST_F(GameSetup, BelowHardOnlyEasySoundsArePlayedWhenThereAreMoreThanNeeded) {
    struct Case {
        Globals::Difficulty difficulty;
        int easy, hard;
        bool onlyEasy; // over many draws
    };
    // Three sounds are asked for each time. Four Easy ones are more than needed, so the Hard ones
    // stay out; exactly three are not more, so the Hard ones join the draw. At Hard difficulty the
    // number of Easy sounds makes no difference.
    const Case cases[] = {{Globals::Difficulty::Easy, 4, 3, true},
                          {Globals::Difficulty::Medium, 4, 3, true},
                          {Globals::Difficulty::Easy, 3, 3, false},
                          {Globals::Difficulty::Hard, 4, 3, false}};
    for (const Case& c : cases) {
        Globals::difficulty = c.difficulty;
        // Easy count and difficulty together give each case its own name, which matters because
        // the categories of earlier cases remain in the menu.
        const std::string name = "Mix" + std::to_string(c.easy) + std::to_string(int(c.difficulty));
        makeCategory(name, c.easy, c.hard);
        bool sawHard = false;
        // One draw proves little: with 3 Easy and 3 Hard sounds, an even draw of three is all Easy
        // once in 20 times. Twelve draws in a row without a Hard one are next to impossible.
        for (int draw = 0; draw < 12; ++draw) {
            enterSetup(name);
            randomStartHeldBack("3");
            ASSERT_EQ(quizNames().size(), 3u);
            for (auto& q : Globals::currentQuiz->questionList)
                sawHard |= q->difficulty == Globals::Difficulty::Hard;
        }
        EXPECT_EQ(sawHard, !c.onlyEasy) << name;
    }
}

TEST_F(GameSetup, AllCategoriesPoolFollowsTheDifficultyAndNoEasySoundIsAnError) {
    // Emptied so that the pool counts below come from A and B alone.
    for (auto& cat : menu->subsec)
        cat->questionList.clear();
    makeCategory("A", 1, 2);
    makeCategory("B", 2, 0);
    Globals::difficulty = Globals::Difficulty::Hard;
    enterSetup("");
    EXPECT_TRUE(Globals::chooseAll);
    // At Hard difficulty every sound counts: 1 + 2 from A and 2 from B. At Medium below, only the
    // Easy ones do: 1 + 2 = 3.
    EXPECT_EQ(Globals::currentQuiz->questionList.size(), 5u);
    EXPECT_TRUE(shown(menu->setup.NumRandomQuestionsUI));

    Globals::difficulty = Globals::Difficulty::Medium;
    enterSetup("");
    EXPECT_EQ(Globals::currentQuiz->questionList.size(), 3u);

    // With every sound Hard while the difficulty is still Medium, nothing is left to draw from.
    for (auto& cat : menu->subsec)
        for (auto& q : cat->questionList)
            q->difficulty = Globals::Difficulty::Hard;
    enterSetup("");
    randomStartHeldBack("2");
    EXPECT_TRUE(shown(menu->setup.noSoundsFoundRandomUI));
}

TEST_F(GameSetup, ChosenStartTakesOneToTenToggledSoundsInListOrder) {
    makeCategory("Many", 12, 0);
    // Toggles the first k rows (from the bottom up) and starts; true when the panel shows.
    auto chooseAndStart = [this](int k) {
        enterSetup("Many");
        EXPECT_TRUE(press("ChooseQuestions"));
        advance(1.3);
        EXPECT_TRUE(shown(menu->setup.chooseQuestionsUI));
        EXPECT_FALSE(shown(menu->GameSetupUI));
        // Toggled in reverse, so that a quiz in the order of the toggles would begin with the last
        // row and fail the checks on list order.
        for (int i = k - 1; i >= 0; --i)
            EXPECT_TRUE(toggle("toggleChange", "Many" + std::to_string(i)));
        EXPECT_TRUE(press("StartGameChoosenQuestions"));
        advance(0.6);
        return shown(menu->setup.numberSoundsSuportedChooseUI);
    };
    // The nearest numbers on either side of the allowed one to ten.
    for (int k : {0, 11}) {
        EXPECT_TRUE(chooseAndStart(k)) << k;
        EXPECT_EQ(Globals::currentQuiz->questionList.size(), 12u) << k;
        EXPECT_FALSE(Globals::globalMutexStart) << k;
        ASSERT_TRUE(press("numberSoundsSupportedChooseOff"));
        EXPECT_TRUE(shown(menu->GameSetupUI)); // the set-up page is back; the rows wait hidden
    }
    // Ten is a game, held back here so that the quiz stays to be looked at.
    Globals::isRecording = true;
    EXPECT_FALSE(chooseAndStart(10));
    Globals::isRecording = false;
    ASSERT_EQ(quizNames().size(), 10u);
    EXPECT_EQ(quizNames().front(), "Many0");
    EXPECT_EQ(quizNames().back(), "Many9");
    EXPECT_TRUE(shown(menu->GameSetupUI));

    enterSetup("Many");
    ASSERT_TRUE(press("ChooseQuestions"));
    advance(1.3);
    // Row 9 is toggled before row 3, yet the quiz must list Many3 first.
    for (int i : {9, 3})
        ASSERT_TRUE(toggle("toggleChange", "Many" + std::to_string(i)));
    ASSERT_TRUE(press("StartGameChoosenQuestions"));
    ASSERT_TRUE(press("StartGameChoosenQuestions")); // a second press: events, no second start
    advance(0.6);
    EXPECT_EQ(quizNames(), (std::vector<std::string>{"Many3", "Many9"}));
    EXPECT_EQ(Globals::currentQuiz->totalQuestions, 2);
    EXPECT_EQ(Globals::menuState, Globals::menuTab::disabled);
    EXPECT_NE(Globals::currentState, Globals::State::Start);
    int starts = 0;
    for (auto& e : events())
        starts += e == "startchoose";
    // Each press is counted, whether or not it starts a game: one each for 0, 11 and 10 sounds,
    // then the two presses above.
    EXPECT_EQ(starts, 5);
    // Once the game runs, its questions must no longer hold on to rows of the page.
    for (auto& q : Globals::currentQuiz->questionList)
        EXPECT_FALSE(q->boundUI);
}

TEST_F(GameSetup, ChosenStartOfAnEmptyPoolShowsItsPanel) {
    // No row can be toggled here either, but an empty pool has a panel of its own, separate from
    // the one for a wrong number of sounds.
    makeCategory("None", 0, 0);
    enterSetup("None");
    ASSERT_TRUE(press("ChooseQuestions"));
    advance(1.3);
    ASSERT_TRUE(press("StartGameChoosenQuestions"));
    advance(0.6);
    EXPECT_TRUE(shown(menu->setup.noSoundsFoundChooseUI));
    EXPECT_FALSE(Globals::globalMutexStart);
}

TEST_F(GameSetup, TheChooseQuestionsPageShowsOnlyTheRowsOfItsOwnPool) {
    makeCategory("First", 4, 0);
    auto second = makeCategory("Second", 3, 0);
    // Rows left hidden by a refused chosen start, then a random start that replaces the quiz.
    enterSetup("First");
    ASSERT_TRUE(press("ChooseQuestions"));
    advance(1.3);
    // Nothing is toggled, so this start is refused and the rows of First stay behind.
    ASSERT_TRUE(press("StartGameChoosenQuestions"));
    advance(0.6);
    ASSERT_TRUE(press("numberSoundsSupportedChooseOff"));
    randomStartHeldBack("1");

    enterSetup("Second");
    ASSERT_TRUE(press("ChooseQuestions"));
    advance(1.3);
    std::vector<std::shared_ptr<question>> rows;
    for (auto* ui : menu->setup.chooseQuestionsUI->getComponentsInChildren<QuestionUI>(false))
        rows.push_back(ui->questionRef);
    // Compares pointers, so the rows must refer to the very questions of Second, in the same
    // order, with none of First among them.
    EXPECT_EQ(rows, second->questionList);
}

TEST_F(GameSetup, ARoundOfOneCategoryNamesItOnTheRecordingPage) {
    ASSERT_NE(category("Animals"), nullptr);
    enterSetup("Animals");
    ASSERT_TRUE(press("chooseRandomSounds"));
    ASSERT_TRUE(engine::ui::enterText(*menu->setup.numQuestions, "2"));
    ASSERT_TRUE(press("StartGame"));
    auto* label = scene().find("catNameGameLoop");
    ASSERT_NE(label, nullptr);
    // The label exists before the round but is hidden; the wait ends as soon as it shows, or fails
    // after the limit of 10.
    ASSERT_TRUE(runUntil([&] { return label->activeInHierarchy(); }, 10));
    EXPECT_EQ(label->getComponent<engine::Text>()->text, "Animals");
}
