// The per-turn rows and the final ranking: order, places, formats, hidden places.
#include <gtest/gtest.h>

#include "round/FinalResultScores.h"
#include "round/MainGameLoop.h"
#include "round/RoundHelpers.h"
#include "round/ScoreRowText.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "support/RoundFixture.h"

namespace {

using State = Globals::State;
using namespace testsound;

TEST(ScoreFormat, OneDecimalThenPercent) {
    const std::pair<float, const char*> cases[] = {
        {87.46f, "87.5%"}, {40.24f, "40.2%"}, {0.0f, "0.0%"}, {99.999f, "100.0%"}, {5.0f, "5.0%"}};
    for (auto [score, text] : cases)
        EXPECT_EQ(roundui::formatScore(score), text) << score;
}

class Results : public RoundFixture {
  protected:
    void players(const std::vector<std::string>& names, int sounds = 1) {
        addPlayers(names);
        makeQuiz(std::vector<std::vector<float>>(sounds, siren(0.5)));
        startRound(); // makes one row per player
        ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    }
    void showTurn(const std::vector<float>& scores) {
        for (size_t i = 0; i < scores.size(); ++i) {
            Globals::playerList[i]->curScore = scores[i];
            Globals::playerList[i]->isFinished = true;
        }
        loop().startSequence(loop().DisplayResults());
        advance(0.05);
    }
    std::vector<std::string> row(size_t a) {
        auto* t = loop().scoreRows[a]->getComponentInChildren<ScoreRowText>(true);
        return {t->playerRankText->text, t->playerText->text, t->scoreText->text,
                std::to_string(t->playerNumber)};
    }
    // Place, name and score of every shown final row.
    std::vector<std::vector<std::string>> finalRows() {
        std::vector<std::vector<std::string>> out;
        for (auto& triple : layout.finalScores->textList)
            if (triple[0]->gameObject().parent()->activeInHierarchy())
                out.push_back({triple[0]->text, triple[1]->text, triple[2]->text});
        return out;
    }
    void showFinal(const std::vector<float>& totals) {
        for (size_t i = 0; i < totals.size(); ++i)
            Globals::playerList[i]->totalScore = totals[i];
        loop().finalResultsUI->setActive(true);
        layout.finalScores->showScores();
    }
};

TEST_F(Results, TurnRowsBestFirstWithEqualScoresInListOrder) {
    players({"Ann", "Bob", "Cy"});
    showTurn({40.24f, 87.46f, 40.24f});
    ASSERT_TRUE(loop().currentResultsUI->activeSelf());
    EXPECT_EQ(row(0), (std::vector<std::string>{"1", "Bob", "87.5%", "1"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"2", "Ann", "40.2%", "0"}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"3", "Cy", "40.2%", "2"}));
    EXPECT_EQ(Globals::playerList[0]->playerName, "Ann") << "the list keeps its order";
    EXPECT_FALSE(loop().scoreRowTemplate->activeSelf());
}

TEST_F(Results, RowsWaitForEveryScore) {
    players({"Ann", "Bob"});
    showTurn({50, 60});
    Globals::playerList[1]->isFinished = false;
    loop().currentResultsUI->setActive(false);
    loop().startSequence(loop().DisplayResults());
    advance(0.5);
    EXPECT_TRUE(loop().calculatingScoresUI->activeSelf());
    EXPECT_FALSE(loop().currentResultsUI->activeSelf());
    Globals::playerList[1]->isFinished = true;
    advance(0.05);
    EXPECT_FALSE(loop().calculatingScoresUI->activeSelf());
    EXPECT_TRUE(loop().currentResultsUI->activeSelf());
}

TEST_F(Results, FinalRankingAveragesPerSound) {
    players({"Ann", "Bob", "Cy"}, 3);
    showFinal({150, 240, 0});
    EXPECT_EQ(finalRows(),
              (std::vector<std::vector<std::string>>{
                  {"1st", "Bob", "80.0%"}, {"2nd", "Ann", "50.0%"}, {"3rd", "Cy", "0.0%"}}));
    EXPECT_FLOAT_EQ(Globals::playerList[0]->totalScore, 50.0f);
}

TEST_F(Results, PlacesShownFollowTheNumberOfPlayers) {
    players({"A", "B", "C", "D", "E"});
    showFinal({10, 50, 20, 40, 30});
    EXPECT_EQ(finalRows(), (std::vector<std::vector<std::string>>{{"1st", "B", "50.0%"},
                                                                  {"2nd", "D", "40.0%"},
                                                                  {"3rd", "E", "30.0%"},
                                                                  {"4th", "C", "20.0%"},
                                                                  {"5th", "A", "10.0%"}}));
    // Fewer players later: the extra rows go, the unused places are hidden.
    Globals::playerList.resize(2);
    showFinal({10, 20});
    EXPECT_EQ(finalRows(), (std::vector<std::vector<std::string>>{{"1st", "B", "20.0%"},
                                                                  {"2nd", "A", "10.0%"}}));
    Globals::playerList.resize(1);
    showFinal({10});
    EXPECT_EQ(finalRows().size(), 1u);
    EXPECT_EQ(layout.finalScores->rows.size(), 0u);
}

} // namespace
