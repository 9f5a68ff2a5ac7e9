// The player page: how many players, then their names, keeping the players that exist.
#include <gtest/gtest.h>

#include "menu/MainMenuManager.h"
#include "menu/playerScript.h"
#include "state/player.h"
#include "support/RoundFixture.h"

namespace {

// Drives the player page as a user would, by typing into its fields and pressing its buttons. The
// count comes first, then one name after another, and after the last name the page calls
// namesEntered, which here opens the choice of a category. Calling setPlayerScreen() again stands
// for a later visit: it goes back to the count and starts from the players in Globals::playerList.
class PlayerSetup : public RoundFixture {
  protected:
    void SetUp() override {
        page = buildPlayerPage(nullptr);
        page.players->namesEntered = [this] { menu->showPage(Globals::menuTab::chooseCat); };
        page.page->setActive(true);
        engine->frames(1);
        ps().setPlayerScreen();
    }
    playerScript& ps() { return *page.players; }
    void type(const std::string& field, const std::string& text) {
        auto* f = engine::ui::findInput(scene(), field);
        ASSERT_TRUE(f) << field;
        ASSERT_TRUE(engine::ui::enterText(*f, text));
    }
    // Confirms one name per entry, and the page moves to the next player each time. An empty entry
    // keeps the name the page proposes.
    void names(const std::vector<std::string>& typed) {
        for (auto& n : typed) {
            type("playerName", n);
            ASSERT_TRUE(press("SetNameScreen"));
        }
    }
    std::vector<std::string> playerNames() {
        std::vector<std::string> out;
        for (auto& p : Globals::playerList)
            out.push_back(p->playerName);
        return out;
    }
    PlayerPageLayout page;
};

TEST_F(PlayerSetup, FirstVisitProposesTwoAndDefaultNames) {
    EXPECT_EQ(ps().countField->text, "2");
    EXPECT_TRUE(ps().countPanel->activeSelf());
    ASSERT_TRUE(press("validateNumOfPlayers"));
    EXPECT_TRUE(ps().namePanel->activeSelf());
    EXPECT_EQ(ps().playerText->text, "Player 1");
    EXPECT_EQ(ps().backgroundText->text, "Player 1");
    names({"", ""});
    EXPECT_EQ(playerNames(), (std::vector<std::string>{"Player 1", "Player 2"}));
    EXPECT_EQ(Globals::menuState, Globals::menuTab::chooseCat);
    EXPECT_FALSE(Globals::globalMutexStart);
}

TEST_F(PlayerSetup, RefusedCountsShowTheNotice) {
    // Accepted is a whole number from 1 to 9 with nothing around it, so a trailing letter or a
    // leading space is refused like a word.
    for (const char* count : {"0", "10", "-1", "two", "", "3x", " 3"}) {
        SCOPED_TRACE(count);
        type("countField", count);
        ASSERT_TRUE(press("validateNumOfPlayers"));
        EXPECT_TRUE(ps().numberPlayerSuportedUI->activeSelf());
        EXPECT_TRUE(ps().countPanel->activeSelf());
        EXPECT_FALSE(ps().namePanel->activeSelf());
        ASSERT_TRUE(press("numberPlayersSupportedOff"));
        EXPECT_FALSE(ps().numberPlayerSuportedUI->activeSelf());
    }
    EXPECT_TRUE(Globals::playerList.empty());
    // The two ends of the accepted range, next to the 0 and 10 refused above.
    for (const char* count : {"1", "9"}) {
        type("countField", count);
        ps().validateNumOfPlayers();
        EXPECT_TRUE(ps().namePanel->activeSelf()) << count;
        ps().setPlayerScreen();
    }
}

TEST_F(PlayerSetup, ExistingPlayersAreKeptExtendedAndCut) {
    addPlayers({"Ann", "Bob", "Cy"});
    // Leftovers of an earlier game, which opening the page must clear while it keeps the player.
    Globals::playerList[1]->totalScore = 70;
    Globals::playerList[1]->isFinished = true;
    ps().setPlayerScreen();
    EXPECT_EQ(ps().countField->text, "3");
    EXPECT_EQ(Globals::playerList[1]->totalScore, 0.0f);
    EXPECT_FALSE(Globals::playerList[1]->isFinished.load());
    // Kept to check later that renaming and adding players leaves this record in place instead of
    // making a new one.
    const auto bob = Globals::playerList[1];

    type("countField", "5");
    ASSERT_TRUE(press("validateNumOfPlayers"));
    std::vector<std::string> prompts;
    for (int i = 0; i < 5; ++i) {
        // Read before the name is confirmed, because that already brings up the next player.
        prompts.push_back(ps().playerText->text);
        names({i == 1 ? "Bobby" : ""});
    }
    EXPECT_EQ(prompts, (std::vector<std::string>{"Ann", "Bob", "Cy", "Player 4", "Player 5"}));
    EXPECT_EQ(playerNames(),
              (std::vector<std::string>{"Ann", "Bobby", "Cy", "Player 4", "Player 5"}));
    EXPECT_EQ(Globals::playerList[1], bob) << "the same record";

    ps().setPlayerScreen();
    // From five players down to two: the last three go, and the first two are offered for renaming
    // again.
    type("countField", "2");
    ASSERT_TRUE(press("validateNumOfPlayers"));
    names({"", " Al "});
    EXPECT_EQ(playerNames(), (std::vector<std::string>{"Ann", " Al "})) << "taken as typed";
}

TEST_F(PlayerSetup, ContinuePressesWaitForAStartInProgress) {
    type("countField", "2");
    Globals::globalMutexStart = true;
    ASSERT_TRUE(press("validateNumOfPlayers"));
    EXPECT_TRUE(ps().countPanel->activeSelf());
    Globals::globalMutexStart = false;
    ASSERT_TRUE(press("validateNumOfPlayers"));
    EXPECT_FALSE(ps().countPanel->activeSelf()) << "on to the names";
    type("playerName", "Ann");
    Globals::globalMutexStart = true;
    ASSERT_TRUE(press("SetNameScreen"));
    // Confirming the count has created no player yet. A new one joins the list when the name is
    // accepted, so the press below brings it to 1.
    EXPECT_TRUE(Globals::playerList.empty());
    Globals::globalMutexStart = false;
    ASSERT_TRUE(press("SetNameScreen"));
    EXPECT_EQ(Globals::playerList.size(), 1u);
}

} // namespace
