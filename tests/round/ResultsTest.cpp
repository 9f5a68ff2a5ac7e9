// The per-turn rows and the final ranking: order, places, formats, hidden places.
#include <gtest/gtest.h>

#include "analysis/Diagrams.h"
#include "engine/Ui.h"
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

// Scores are rounded to the nearest tenth, not cut off: 87.46 becomes 87.5 and 40.24 becomes 40.2,
// so 99.999 shows as 100.0% although it is below 100. Whole numbers keep their decimal, as in
// 5.0%.
TEST(ScoreFormat, OneDecimalThenPercent) {
    const std::pair<float, const char*> cases[] = {
        {87.46f, "87.5%"}, {40.24f, "40.2%"}, {0.0f, "0.0%"}, {99.999f, "100.0%"}, {5.0f, "5.0%"}};
    for (auto [score, text] : cases)
        EXPECT_EQ(roundui::formatScore(score), text) << score;
}

// Puts scores straight into the players instead of recording takes, so each test picks its exact
// numbers. showTurn() and row() go through DisplayResults and its per-turn rows; showFinal() and
// finalRows() go through the final ranking, which works from totalScore instead of curScore.
class Results : public RoundFixture {
  protected:
    // The sounds are copies of one siren, as only their number matters: the final ranking divides
    // the totals by it. A failed assertion here leaves just this helper, not the test that called
    // it.
    void players(const std::vector<std::string>& names, int sounds = 1) {
        addPlayers(names);
        makeQuiz(std::vector<std::vector<float>>(sounds, siren(0.5)));
        startRound(); // makes one row per player
        ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    }
    // Scores and isFinished are set before the sequence starts, so DisplayResults finds nothing to
    // wait for and the rows are there after the short advance. There must not be more scores than
    // players in the list.
    void showTurn(const std::vector<float>& scores) {
        for (size_t i = 0; i < scores.size(); ++i) {
            Globals::playerList[i]->curScore = scores[i];
            Globals::playerList[i]->isFinished = true;
        }
        loop().startSequence(loop().DisplayResults());
        advance(0.05);
    }
    // The four strings are place, name, score and playerNumber. The last is the player's index in
    // playerList and not the place, so it tells which player the row stands for after sorting.
    std::vector<std::string> row(size_t a) {
        auto* t = loop().scoreRows[a]->getComponentInChildren<ScoreRowText>(true);
        return {t->playerRankText->text, t->playerText->text, t->scoreText->text,
                std::to_string(t->playerNumber)};
    }
    // Place, name and score of every shown final row.
    std::vector<std::vector<std::string>> finalRows() {
        std::vector<std::vector<std::string>> out;
        // textList may also hold places that are not in use. Those are told apart by their
        // inactive parent and left out, so the size of the result is the number of places a player
        // sees.
        for (auto& triple : layout.finalScores->textList)
            if (triple[0]->gameObject().parent()->activeInHierarchy())
                out.push_back({triple[0]->text, triple[1]->text, triple[2]->text});
        return out;
    }
    // Totals are sums over the round's sounds. showScores() overwrites them with the averages, so
    // they have to be set again before each call. The panel is switched on first because
    // finalRows() counts only places that are active in the hierarchy.
    void showFinal(const std::vector<float>& totals) {
        for (size_t i = 0; i < totals.size(); ++i)
            Globals::playerList[i]->totalScore = totals[i];
        loop().finalResultsUI->setActive(true);
        layout.finalScores->showScores();
    }
};

TEST_F(Results, TurnRowsBestFirstWithEqualScoresInListOrder) {
    players({"Ann", "Bob", "Cy"});
    // Ann and Cy tie behind Bob. Equal scores do not share a place: Ann, index 0, gets 2 and Cy,
    // index 2, gets 3.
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
    // The first showing is undone by hand: Bob is unfinished again and the results panel is
    // hidden, so that the restarted sequence has to wait for him.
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
    // The totals cover three sounds: Bob's 240 / 3 gives 80.0% and Ann's 150 / 3 gives 50.0%.
    showFinal({150, 240, 0});
    EXPECT_EQ(finalRows(),
              (std::vector<std::vector<std::string>>{
                  {"1st", "Bob", "80.0%"}, {"2nd", "Ann", "50.0%"}, {"3rd", "Cy", "0.0%"}}));
    // The average is written back into the player, so totalScore no longer holds the sum of 150.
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
    // The list still starts with A and B, since ranking does not reorder it. B's 20 therefore
    // comes from index 1.
    showFinal({10, 20});
    EXPECT_EQ(finalRows(), (std::vector<std::vector<std::string>>{{"1st", "B", "20.0%"},
                                                                  {"2nd", "A", "10.0%"}}));
    Globals::playerList.resize(1);
    showFinal({10});
    EXPECT_EQ(finalRows().size(), 1u);
    // finalRows() sees only what is shown. This looks at the row list itself, which must be empty
    // and not merely hidden.
    EXPECT_EQ(layout.finalScores->rows.size(), 0u);
}

// A turn's row opens the diagrams of its own player, drawn as the analysis pictures them; with
// the hidden diagrams off it does nothing, and a recording without frames stops the drawing.
TEST_F(Results, ARowOpensTheDiagramsOfItsPlayer) {
    players({"Ann", "Bob"});
    // The two spectrograms differ in frame count and in their loud bins, so a picture drawn from
    // the wrong one differs in size and pixels.
    Spectrogram sound(4, 256), bob(3, 256);
    for (size_t i = 0; i < 4; ++i)
        sound.frame(i)[i] = 1.0;
    for (size_t i = 0; i < 3; ++i)
        bob.frame(i)[10 + i] = 0.05;
    Globals::originalSoundSpectrumData = std::make_shared<const Spectrogram>(sound);
    Globals::playerList[0]->spectrumData = std::make_shared<const Spectrogram>(sound);
    Globals::playerList[1]->spectrumData = std::make_shared<const Spectrogram>(bob);
    // There is one match for each of the original's 4 frames, not for Bob's 3.
    Globals::playerList[1]->matchedData.resize(4);
    Globals::playerList[1]->matchedData[2] = {2, 1, 0, 3, 0, 0, true};
    // Row 0 thus belongs to player 1. A control that used its row number as the player index would
    // open Ann's diagrams.
    showTurn({40, 80}); // Bob's row comes first
    auto diagramsControl = [&](size_t row) {
        for (auto* b : loop().scoreRows[row]->getComponentsInChildren<engine::Button>(true))
            if (b->operation == "showSpectrumData") return b;
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // needs.
        return static_cast<engine::Button*>(nullptr);
    };
    ASSERT_NE(diagramsControl(0), nullptr);
    auto& panel = *loop().fftAnalysisTransitionUI;

    Globals::zqVisuals = false;
    diagramsControl(0)->onClick();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(loop().FFTMimicImage->sprite);

    Globals::zqVisuals = true;
    diagramsControl(0)->onClick();
    EXPECT_TRUE(panel.activeSelf());
    const struct {
        engine::Image* image;
        diagrams::Picture picture;
    } drawn[] = {
        {loop().FFTOriginalImage.get(), diagrams::spectrogramPicture(sound)},
        {loop().FFTMimicImage.get(), diagrams::spectrogramPicture(bob)},
        {loop().DTWImageImage.get(),
         diagrams::distanceMatrixPicture(sound, bob, Globals::playerList[1]->matchedData)},
    };
    // The expected pictures are made from the same spectrograms and matches, so sizes and pixels
    // must agree exactly.
    for (const auto& d : drawn) {
        ASSERT_TRUE(d.image->sprite);
        const auto& texture = *d.image->sprite->texture;
        EXPECT_EQ(texture.width(), d.picture.width);
        EXPECT_EQ(texture.height(), d.picture.height);
        EXPECT_EQ(texture.pixels(), d.picture.rgba);
        EXPECT_EQ(d.image->sprite->pivot.x, 0.5f);
        EXPECT_EQ(d.image->sprite->rect.width, static_cast<float>(d.picture.width));
    }

    // A recording without frames: the sound's diagram is drawn again, the rest fails and the
    // matrix stays as it was.
    Globals::playerList[1]->spectrumData = std::make_shared<const Spectrogram>();
    // The sprites are compared as objects: drawing the same sound again gives equal pixels but a
    // new sprite, and that shows the drawing took place.
    auto soundBefore = loop().FFTOriginalImage->sprite;
    auto matrixBefore = loop().DTWImageImage->sprite;
    // The argument is an index in playerList, so 1 is Bob although his row is row 0.
    EXPECT_THROW(loop().showSpectrumData(1), std::exception);
    EXPECT_NE(loop().FFTOriginalImage->sprite, soundBefore);
    EXPECT_EQ(loop().DTWImageImage->sprite, matrixBefore);
    // A turn that was never analysed has no spectrogram at all: the same.
    Globals::playerList[1]->spectrumData.reset();
    EXPECT_THROW(loop().showSpectrumData(1), std::exception);
    EXPECT_EQ(loop().DTWImageImage->sprite, matrixBefore);
}

// The matrix's red is half the frame distance of the two frames.
TEST(ResultDiagrams, TheMatrixIsRedByHalfTheFrameDistance) {
    Spectrogram a(2, 256), b(1, 256);
    a.frame(0)[0] = 0.3;
    a.frame(0)[7] = 0.7;
    a.frame(1)[5] = 1.0 / 3.0; // not a float: each value is narrowed first
    b.frame(0)[7] = 0.2;
    b.frame(0)[9] = 0.8;
    // The distance is the sum of absolute differences over the bins. Frame 0 gives 0.3 + |0.7 -
    // 0.2| + 0.8 = 1.6; frame 1 gives 1/3 + 0.2 + 0.8 = 1/3 + 1.
    const double expected[] = {1.6, 1.0 / 3.0 + 1.0};
    for (size_t x = 0; x < 2; ++x) {
        const double d = MainGameLoop::VectorDistance(a.frame(x), b.frame(0));
        EXPECT_NEAR(d, expected[x], 1e-6) << x;
        const auto red = diagrams::distanceMatrixPicture(a, b, {}).at(static_cast<int>(x), 0).r;
        // Red runs from 0 to 1, here about 0.8 and 0.667, and may be off by one step of an 8-bit
        // channel. The limit of 1 would apply from a distance of 2.
        EXPECT_NEAR(red, std::min(0.5 * d, 1.0), 1.0 / 255) << x;
    }
}

} // namespace
