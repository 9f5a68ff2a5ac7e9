// A whole game on the stepped clock: three players, two sounds.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "audio/AudioRecorder.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "round/FinalResultScores.h"
#include "round/MainGameLoop.h"
#include "round/RoundHelpers.h"
#include "round/ScoreRowText.h"
#include "round/textUpdater.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "support/RoundFixture.h"

namespace {

using State = Globals::State;
using namespace testsound;

// Plays the whole round through the fixture's loop and reads back what it left behind: the result
// rows as text, and how long each recorded state lasted.
class WholeGame : public RoundFixture {
  protected:
    struct Row {
        std::string place, name, score;
    };
    // Copies the texts in the order of the loop's rows, so index 0 is the row shown first and a
    // wrong sort shows up as a wrong name at that index.
    std::vector<Row> turnRows() {
        std::vector<Row> rows;
        for (auto& r : loop().scoreRows) {
            auto* text = r->getComponentInChildren<ScoreRowText>(true);
            rows.push_back(
                {text->playerRankText->text, text->playerText->text, text->scoreText->text});
        }
        return rows;
    }
    // Durations of the states passed through since index `from`.
    std::vector<std::pair<State, double>> statesSince(size_t from) {
        std::vector<std::pair<State, double>> out;
        for (size_t i = from; i < changes.size(); ++i) {
            // The last state has no successor, so it is measured up to the present clock time.
            // Changes at 1.0 and 3.0 with the clock at 7.5 give durations of 2.0 and 4.5.
            const double next = i + 1 < changes.size() ? changes[i + 1].time : engine->timeExact();
            out.push_back({changes[i].state, next - changes[i].time});
        }
        return out;
    }
};

TEST_F(WholeGame, ThreePlayersTwoSoundsFromStartToFinalRanking) {
    const auto soundA = siren(1.5);
    const auto soundB = cuckoo(1.5);
    const std::vector<std::string> names = {"Ann", "Bob", "Cy"};
    addPlayers(names);
    makeQuiz({soundA, soundB});
    const auto silence = std::vector<float>(soundA.size(), 0.0f);
    // Per sound, each player imitates with the original and light noise, the other sound or
    // silence, so that no ranking follows the entry order.
    const std::vector<std::vector<float>> imitations[] = {
        {silence, plus(soundA, noise(soundA.size(), 0.01f)), soundB},
        {soundA, silence, plus(soundB, noise(soundB.size(), 0.01f, 9))}};
    // Player indices per sound, which must agree with the table above. For sound 0 Bob (1) is near
    // the original, Cy (2) plays the other sound and Ann (0) is silent; for sound 1 these are Cy,
    // Ann and Bob.
    const int best[] = {1, 2}, other[] = {2, 0}, silent[] = {0, 1};
    const std::string settings = engine::ObjectStore::pathOf("GameSettings").string();

    startRound();
    // Starting records exactly one change, the sound transition that the loop below expects to
    // find.
    ASSERT_EQ(changes.size(), 1u);
    std::vector<float> first(3), second(3);
    for (int sound = 0; sound < 2; ++sound) {
        SCOPED_TRACE("sound " + std::to_string(sound));
        ASSERT_EQ(Globals::currentState, State::SoundTransition);
        ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
        // Walks back from the input state just reached to the transition that opened this sound,
        // so the indices below start at 0 for both sounds. The test for zero keeps the unsigned
        // index from wrapping.
        size_t from = changes.size() - 1;
        while (from > 0 && changes[from].state != State::SoundTransition)
            --from;
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE("player " + std::to_string(p));
            // Turns follow the entry order, whatever the last ranking was.
            EXPECT_EQ(loop().totaltext->playerNameGameLoop->text, names[p]);
            // Only this player's slot is shown.
            for (size_t s = 0; s < loop().records.size(); ++s)
                EXPECT_EQ(loop().records[s]->gameObject().activeSelf(), s == size_t(p));
            playTurn(imitations[sound][p]);
            // The third turn leads straight to the results, so only the first two wait for another
            // input state.
            if (p < 2) {
                ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
            }
        }
        ASSERT_EQ(Globals::currentState, State::currentResults);
        ASSERT_TRUE(waitForResults());

        // Sound transition 1 s, player transition 2 s, then every later player waits 2 s.
        auto states = statesSince(from);
        // Eight entries are expected: the sound transition, three pairs of player transition and
        // input at 1-2, 3-4 and 5-6, and the results at 7. Stopping here keeps the fixed indices
        // below inside the list.
        ASSERT_GE(states.size(), 8u);
        EXPECT_EQ(states[0].first, State::SoundTransition);
        EXPECT_NEAR(states[0].second, 1.0, 0.05);
        EXPECT_EQ(states[1].first, State::PlayerTransition);
        EXPECT_NEAR(states[1].second, 2.0, 0.05);
        for (int t : {3, 5}) {
            EXPECT_EQ(states[t].first, State::PlayerTransition);
            EXPECT_NEAR(states[t].second, 2.0, 0.05);
        }
        for (int t : {2, 4, 6})
            EXPECT_EQ(states[t].first, State::PlayerInput);
        EXPECT_EQ(states[7].first, State::currentResults);

        // The next sound overwrites curScore, so each sound's scores are copied out for the
        // averages checked at the end.
        auto& scores = sound == 0 ? first : second;
        for (int p = 0; p < 3; ++p)
            scores[p] = Globals::playerList[p]->curScore;
        EXPECT_GT(scores[best[sound]], 70.0f) << "near-original imitation";
        EXPECT_EQ(scores[silent[sound]], 0.0f) << "silence";
        // With silence at exactly 0 and the other sound above 0, this margin makes the three
        // scores strictly ordered. No tie can then leave the expected row order open.
        EXPECT_GT(scores[best[sound]], scores[other[sound]] + 20.0f)
            << "a different sound scores well below";
        EXPECT_GT(scores[other[sound]], 0.0f);

        // Rows by this sound's score, best first; the player list keeps its entry order.
        const int order[] = {best[sound], other[sound], silent[sound]};
        // The expected rows are Bob, Cy, Ann after sound 0 and Cy, Ann, Bob after sound 1. Neither
        // is the entry order, so unsorted rows would fail.
        auto rows = turnRows();
        ASSERT_EQ(rows.size(), 3u);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(rows[a].place, std::to_string(a + 1));
            EXPECT_EQ(rows[a].name, names[order[a]]);
            EXPECT_EQ(rows[a].score, roundui::formatScore(scores[order[a]]));
            // The row plays back that player's own recording.
            auto* slot = loop().scoreRows[a]->getComponentInChildren<AudioRecorder>(true);
            // Both pointers must be set before the comparison below, as two missing recordings
            // would also compare equal.
            ASSERT_TRUE(slot && slot->soundRecorded);
            EXPECT_EQ(slot->soundRecorded, loop().records[order[a]]->soundRecorded);
        }
        EXPECT_EQ(rows[2].score, "0.0%");
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(Globals::playerList[p]->playerName, names[p]);
        EXPECT_EQ(loop().totaltext->ResultsXofY->text, std::to_string(sound + 1) + " of 2");

        // The first results save the finished tutorial once; later results save nothing.
        if (sound == 0) {
            EXPECT_TRUE(Globals::tutorialFinished);
            // The flush comes before the look at the disk, so that a save still pending is not
            // taken for a missing one.
            engine::ObjectStoreWriter::flush();
            ASSERT_TRUE(std::filesystem::exists(settings));
            EXPECT_TRUE(engine::ObjectStore::load("GameSettings", {}).value("boolVar1", false));
            // Removing the file turns its absence after the last sound into proof that nothing
            // saved the settings again.
            std::filesystem::remove(settings);
        }
        // Moves on from the results: to the next sound's transition, which the top of the loop
        // asserts, or after the second sound to the end results.
        ASSERT_TRUE(press("changeState"));
    }
    engine::ObjectStoreWriter::flush();
    EXPECT_FALSE(std::filesystem::exists(settings));

    ASSERT_EQ(Globals::currentState, State::endResults);
    EXPECT_TRUE(loop().finalResultsUI->activeSelf());
    auto& final = *layout.finalScores;
    std::vector<float> averages(3);
    for (int p = 0; p < 3; ++p) {
        // The total is the mean over both sounds, not the sum: scores of 90 and 40 would give 65.
        averages[p] = (first[p] + second[p]) / 2;
        EXPECT_NEAR(Globals::playerList[p]->totalScore, averages[p], 1e-3f);
    }
    // Cy imitated one sound well and the other loosely, Bob one well, Ann one loosely.
    const int finalOrder[] = {2, 1, 0};
    // The expected order holds only if the averages really differ this way. Asserting it first
    // separates a scoring failure from a ranking failure.
    ASSERT_GT(averages[2], averages[1]);
    ASSERT_GT(averages[1], averages[0]);
    ASSERT_EQ(final.textList.size(), 3u);
    for (int j = 0; j < 3; ++j) {
        // Column 1 holds the name and column 2 the score. The expected order reverses the entry
        // order, so a list that was never sorted puts Ann first and fails.
        EXPECT_EQ(final.textList[j][1]->text, names[finalOrder[j]]);
        EXPECT_EQ(final.textList[j][2]->text, roundui::formatScore(averages[finalOrder[j]]));
    }
    // The final ranking must not reorder the player list either.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(Globals::playerList[p]->playerName, names[p]);
    for (auto& p : Globals::playerList)
        EXPECT_TRUE(p->isFinished.load());
}

} // namespace
