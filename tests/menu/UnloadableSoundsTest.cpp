// A sound of one's own whose file cannot be loaded: the start-up names it, no random draw
// takes it, and choosing it by hand says why it cannot be played.
#include <fstream>

#include "MenuFixture.h"
#include "menu/QuestionUI.h"
#include "state/player.h"
#include "store/SavedSoundLoader.h"

// Prepares a category of three recordings, "Hum" as 100001, "Whistle" as 100002 and "Buzz" as
// 100003, spoils the middle file and restarts. A test therefore begins with two playable sounds,
// one that will not load, and the start-up panel open. A failed ASSERT in SetUp keeps gtest from
// running the test body.
class UnloadableSounds : public MenuFixture {
  protected:
    void SetUp() override {
        boot();
        menu->categories.addCat("Mine", {1, 0, 0, 1});
        openCategory("Mine");
        for (const char* name : {"Hum", "Whistle", "Buzz"}) {
            ASSERT_TRUE(press("addOne"));
            ASSERT_TRUE(engine::ui::enterText(
                *menu->sounds.changesUI->getComponentInChildren<engine::InputField>(), name));
            recordInPopup(tone(0.5));
            ASSERT_TRUE(press("saveAndCloseEditablePopUp"));
            advance(1.3);
        }
        // "Whistle" (the second sound recorded) no longer reads as a sound.
        std::ofstream(soundFile(100002), std::ios::trunc) << "not a sound file at all";
        // The running menu still has the clip in memory; only a new start reads the spoilt file.
        restart();
        ASSERT_TRUE(soundsLoaded());
        advance(0.1);
        for (const char* name : {"Ann", "Bob"}) {
            auto p = std::make_shared<player>();
            p->playerName = name;
            Globals::playerList.push_back(p);
        }
    }
    // Gives an empty text for a missing panel or message instead of crashing. A check that a name
    // is absent would pass on an empty text, so the tests pair it with one for words that must be
    // there.
    std::string message(engine::GameObject* panel) {
        auto* o = panel ? panel->find("Message") : nullptr;
        return o ? o->getComponent<engine::Text>()->text : "";
    }
    // Callers close the start-up panel before this. The wait covers the pause after the choice of
    // category.
    void enterSetupOfMine() {
        Globals::menuState = Globals::menuTab::chooseCat;
        menu->updateUI();
        ASSERT_TRUE(press("chooseSub", "Mine"));
        advance(1.3);
        ASSERT_TRUE(shown(menu->GameSetupUI));
    }
    std::vector<std::string> quizNames() const {
        std::vector<std::string> out;
        for (auto& q : Globals::currentQuiz->questionList)
            out.push_back(q->soundName);
        return out;
    }
};

TEST_F(UnloadableSounds, TheStartUpNamesThem) {
    ASSERT_TRUE(shown(menu->diskErrorSoundsUI));
    const std::string text = message(menu->diskErrorSoundsUI);
    EXPECT_NE(text.find("could not be loaded"), std::string::npos) << text;
    EXPECT_NE(text.find("Whistle"), std::string::npos) << text;
    EXPECT_EQ(text.find("Hum"), std::string::npos) << text;
    EXPECT_EQ(text.find("Buzz"), std::string::npos) << text;
    ASSERT_TRUE(press("DiskErrorsOff"));
    EXPECT_FALSE(shown(menu->diskErrorSoundsUI));
}

TEST_F(UnloadableSounds, ARandomGameNeverDrawsThem) {
    ASSERT_TRUE(press("DiskErrorsOff"));
    enterSetupOfMine();
    ASSERT_TRUE(press("chooseRandomSounds"));
    // Asks for as many sounds as the category has, so the broken one would have to be drawn if it
    // were not left out. Two remain.
    ASSERT_TRUE(engine::ui::enterText(*menu->setup.numQuestions, "3"));
    ASSERT_TRUE(press("StartGame"));
    advance(0.6);
    ASSERT_EQ(Globals::menuState, Globals::menuTab::disabled) << "the game starts";
    auto names = quizNames();
    // The draw has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Buzz", "Hum"}));
}

TEST_F(UnloadableSounds, ChoosingOneByHandSaysWhyItCannotBePlayed) {
    ASSERT_TRUE(press("DiskErrorsOff"));
    enterSetupOfMine();
    ASSERT_TRUE(press("ChooseQuestions"));
    advance(1.3);
    ASSERT_TRUE(shown(menu->setup.chooseQuestionsUI));
    // A playable sound is chosen along with the broken one, to show that a single unplayable
    // choice holds back the whole game and that the message names just that one.
    ASSERT_TRUE(toggle("toggleChange", "Whistle"));
    ASSERT_TRUE(toggle("toggleChange", "Hum"));
    ASSERT_TRUE(press("StartGameChoosenQuestions"));
    advance(0.6);
    EXPECT_EQ(Globals::currentState, Globals::State::Start) << "no game of a silent sound";
    ASSERT_TRUE(shown(menu->setup.unplayableSoundsUI));
    const std::string text = message(menu->setup.unplayableSoundsUI);
    EXPECT_NE(text.find("Whistle cannot be played"), std::string::npos) << text;
    EXPECT_EQ(text.find("Hum"), std::string::npos) << text;
    ASSERT_TRUE(press("unplayableSoundsOff"));
    EXPECT_TRUE(shown(menu->setup.chooseQuestionsUI)) << "the choice stays as it was";

    // The choice was kept, so this second toggle takes "Whistle" out again. "Hum" is still
    // selected and makes up the quiz alone.
    ASSERT_TRUE(toggle("toggleChange", "Whistle"));
    ASSERT_TRUE(press("StartGameChoosenQuestions"));
    advance(0.6);
    EXPECT_NE(Globals::currentState, Globals::State::Start);
    EXPECT_EQ(quizNames(), std::vector<std::string>{"Hum"});
}
