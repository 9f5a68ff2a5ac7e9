// The turn scoring on worker tasks: hand-over order, the original's analysis, failures.
#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

#include "analysis/CompareScript.h"
#include "analysis/TurnScoring.h"
#include "audio/AudioRecorder.h"
#include "round/MainGameLoop.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "support/RoundFixture.h"

namespace {

using State = Globals::State;
using namespace testsound;

// Hands recordings straight to the scoring, without microphone or buttons, and then waits on the
// flags that the worker tasks set. A turn passes through its own analysis and then the comparison,
// which also needs the original's analysis to be finished.
class ScoringPipeline : public RoundFixture {
  protected:
    void begin(int players, const std::vector<std::vector<float>>& sounds) {
        std::vector<std::string> names;
        for (int i = 0; i < players; ++i)
            names.push_back("P" + std::to_string(i + 1));
        addPlayers(names);
        makeQuiz(sounds);
        startRound();
        ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
        // The first sound is fully analysed when the turn begins. Tests that need it unfinished
        // clear the flag themselves.
        ASSERT_TRUE(Globals::isFinishedOriginalTask.load());
    }
    player& p(int i) { return *Globals::playerList[i]; }
    // Starts the scoring of player i's turn with the given recording.
    void score(int i, std::shared_ptr<engine::AudioClip> recording) {
        // The recording and the player index go in before getScore(), which works on the slot and
        // player they select. A null recording is allowed and is a case of its own.
        loop().records[i]->soundRecorded = std::move(recording);
        loop().playerIndex = i;
        loop().getScore();
    }
    // Waits until each listed player is finished, with a generous limit because the tasks do real
    // work on other threads. Scoring the same player twice needs getScore() to clear isFinished,
    // or this would return on the earlier turn's flag.
    bool finished(std::initializer_list<int> players) {
        return runUntil(
            [&] {
                return std::all_of(players.begin(), players.end(),
                                   [&](int i) { return p(i).isFinished.load(); });
            },
            600);
    }
};

TEST_F(ScoringPipeline, TurnEndingBeforeTheSoundIsAnalysedIsComparedWithThatSound) {
    const auto sound = siren(1.5);
    begin(1, {cuckoo(0.5)});
    // As at a change of sound: the previous sound's spectrogram is still in the slot.
    const auto previous = loop().audioManager1->ultraData;
    // Puts the round back into the time before the original is analysed, so the turn's comparison
    // has to wait.
    Globals::isFinishedOriginalTask.store(false);
    score(0, clip("take", plus(sound, noise(sound.size(), 0.01f))));
    advance(0.5);
    EXPECT_FALSE(p(0).isFinished.load()) << "waits for the sound's analysis";

    loop().audioManager1->soundRecorded = clip("next", sound);
    // Only now does the original's analysis run. It finishes the wait, and the comparison must
    // pick up the new spectrogram and not the one that was there when the turn ended.
    loop().getOrigSpectrumData();
    ASSERT_TRUE(finished({0}));
    const size_t frames = loop().audioManager1->ultraData->frames();
    // A frame spans 1024 samples and the next starts 256 later. The count is (samples - 1024) /
    // 256, so 2048 samples give 4 frames.
    EXPECT_EQ(frames, (sound.size() - 1024) / 256);
    EXPECT_NE(frames, previous->frames());
    // Matches are kept per frame of the original, whatever the length of the take.
    EXPECT_EQ(p(0).matchedData.size(), frames);
    EXPECT_GT(p(0).curScore, 90.0f) << "compared with the new sound, not the old one";
    EXPECT_EQ(p(0).curAudioRecord.get(), loop().records[0].get());
    EXPECT_TRUE(p(0).isFinishedTaskFFT.load());
    EXPECT_EQ(Globals::playerIndex, 0);
}

TEST_F(ScoringPipeline, SoundNotYetMadeIsMadeForItsAnalysis) {
    const auto sound = siren(1.0);
    addPlayers({"Ann"});
    makeQuiz({sound});
    auto& question = *Globals::currentQuiz->questionList[0];
    // The clip starts with no samples and gets them when its function runs. It is swapped in
    // before startRound(), so starting the round has to have it made. The function holds its own
    // copy of the samples.
    question.sound = engine::AudioClip::createDeferred("later", 0, 1, kRate, [sound](auto& c) {
        c.assign(sound, 1, kRate);
        return true;
    });
    startRound();
    ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    // Nothing in the test asked for the samples, so they were made for the analysis.
    EXPECT_TRUE(question.sound->isReady());
    score(0, clip("take", plus(sound, noise(sound.size(), 0.01f))));
    ASSERT_TRUE(finished({0}));
    EXPECT_EQ(loop().audioManager1->ultraData->frames(), (sound.size() - 1024) / 256);
    EXPECT_GT(p(0).curScore, 90.0f);
}

TEST_F(ScoringPipeline, TwoTurnsScoredAtOnceAreComparedIndependently) {
    const auto sound = siren(1.5);
    begin(2, {sound});
    score(0, clip("near", plus(sound, noise(sound.size(), 0.01f))));
    score(1, clip("other", cuckoo(1.5)));
    // The results wait for both comparisons.
    loop().startSequence(loop().DisplayResults());
    // Checked without advancing time: the sequence runs up to its first wait as soon as it is
    // started, and the comparisons are still open then.
    EXPECT_TRUE(loop().calculatingScoresUI->activeSelf());
    bool shownEarly = false;
    ASSERT_TRUE(runUntil(
        [&] {
            const bool shown = loop().currentResultsUI->activeSelf();
            // The flags are read at the moment the panel is first seen. Checking them after the
            // wait would not tell whether the panel came too early, as both turns may have
            // finished since.
            if (shown && !(p(0).isFinished.load() && p(1).isFinished.load())) shownEarly = true;
            return shown;
        },
        600));
    EXPECT_FALSE(shownEarly);
    EXPECT_FALSE(loop().calculatingScoresUI->activeSelf());
    ASSERT_TRUE(finished({0, 1}));
    EXPECT_GT(p(0).curScore, 90.0f);
    EXPECT_LT(p(1).curScore, 50.0f);
    for (int i : {0, 1}) {
        // After the first sound the total is that sound's score alone. The final ranking does the
        // averaging, not the scoring.
        EXPECT_EQ(p(i).totalScore, p(i).curScore);
        EXPECT_EQ(p(i).matchedData.size(), loop().audioManager1->ultraData->frames());
    }
    // A second sound adds to the totals.
    const float first = p(0).totalScore;
    score(0, clip("near", sound));
    ASSERT_TRUE(finished({0}));
    EXPECT_FLOAT_EQ(p(0).totalScore, first + p(0).curScore);
}

TEST_F(ScoringPipeline, EmptyRecordingIsScoredAsTheSilentClip) {
    begin(1, {siren(1.0)});
    // The clip exists but has zero samples, which is not the same as a missing recording: it is
    // logged, replaced by the silent clip and scored. The frame count below shows the replacement.
    score(0, engine::AudioClip::create("nothing", 0, 1, kRate));
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "GetScore with RecordedClip less than 0"));
    ASSERT_TRUE(finished({0}));
    EXPECT_EQ(p(0).curScore, 0.0f);
    EXPECT_EQ(p(0).spectrumData->frames(), (Globals::emptySound->samples() - 1024u) / 256u);
}

TEST_F(ScoringPipeline, ASoundWithNothingToImitateScoresNothing) {
    // Silence has frames, none of them loud; a sound shorter than one frame has none; a sound
    // whose file could not be loaded plays the silent clip. A siren against any of them scores
    // nothing, as soundalike-score says of them (it trims silence away to no frames at all);
    // against a siren, the same take scores.
    struct Case {
        const char* original;
        std::shared_ptr<engine::AudioClip> sound;
        // Expected frames of the original. It is written as 0 for the short sound because samples
        // - 1024 would go below zero there and wrap around in unsigned arithmetic.
        size_t frames;
        // True expects more than 90 for the siren take, false exactly 0.
        bool scores;
    };
    const Case cases[] = {
        {"silence", clip("silence", std::vector<float>(kRate, 0.0f)), (kRate - 1024u) / 256u,
         false},
        {"shorter than a frame", clip("short", siren(0.02)), 0, false},
        {"a file that could not be loaded", Globals::emptySound,
         (Globals::emptySound->samples() - 1024u) / 256u, false},
        {"a siren", clip("siren", siren(1.0)), (kRate - 1024u) / 256u, true},
    };
    begin(1, {cuckoo(1.0)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original);
        // The sound changes, as from one sound of the round to the next.
        Globals::isFinishedOriginalTask.store(false);
        loop().audioManager1->soundRecorded = c.sound;
        loop().getOrigSpectrumData();
        ASSERT_TRUE(runUntil([] { return Globals::isFinishedOriginalTask.load(); }));
        EXPECT_EQ(loop().audioManager1->ultraData->frames(), c.frames);
        // The take is the same each time, so only the original decides between the two outcomes.
        score(0, clip("take", siren(1.0)));
        ASSERT_TRUE(finished({0}));
        if (c.scores)
            EXPECT_GT(p(0).curScore, 90.0f);
        else
            EXPECT_EQ(p(0).curScore, 0.0f);
    }
}

TEST_F(ScoringPipeline, TurnWithoutRecordingIsNotScored) {
    begin(1, {siren(1.0)});
    score(0, nullptr);
    advance(0.5);
    // With no recording no task is started, so the flag stays down however long one waits. The
    // slot is still handed to the player.
    EXPECT_FALSE(p(0).isFinished.load());
    EXPECT_EQ(p(0).curAudioRecord.get(), loop().records[0].get());
}

// The settings page may change the settings while tasks run: each task keeps the ones it was
// started with.
TEST_F(ScoringPipeline, SettingsChangedWhileTasksRunAreNotTheirs) {
    const auto sound = siren(1.5);
    begin(1, {cuckoo(0.5)});
    const size_t samples = sound.size();

    Globals::accuracy = Globals::Accuracy::Standard;
    loop().audioManager1->soundRecorded = clip("next", sound);
    loop().getOrigSpectrumData();
    // Changed right after the task was started. Had the task read the setting while running, it
    // would have used Basic and given about half the frames.
    Globals::accuracy = Globals::Accuracy::Basic;
    ASSERT_TRUE(runUntil([] { return Globals::isFinishedOriginalTask.load(); }, 600));
    EXPECT_EQ(loop().audioManager1->ultraData->frames(), (samples - 1024) / 256);

    // The turn is analysed at Basic; the comparison starts at Easy and is held back while the
    // setting becomes Hard.
    Globals::difficulty = Globals::Difficulty::Easy;
    // Keeps the comparison from finishing, so that the difficulty can be changed between its start
    // and its end.
    scoring::holdComparisonsForTest = true;
    // The noise is strong enough to pull the take away from a perfect match, where the two
    // difficulties might give the same score.
    score(0, clip("take", plus(sound, noise(samples, 0.2f))));
    Globals::accuracy = Globals::Accuracy::Detailed;
    // A valid taskCompare means that the comparison has been started and has taken its difficulty.
    // Changing the setting earlier would change the one it is meant to take.
    ASSERT_TRUE(runUntil([&] { return p(0).taskCompare.valid(); }, 600));
    Globals::difficulty = Globals::Difficulty::Hard;
    scoring::holdComparisonsForTest = false;
    ASSERT_TRUE(finished({0}));
    // Basic moves on by 512 samples per frame where Standard moves by 256: 5120 samples give 8
    // frames against 16. The turn therefore kept Basic although Detailed was set right after its
    // start.
    EXPECT_EQ(p(0).spectrumData->frames(), (samples - 1024) / 512);

    // Receives the matches of the two comparisons below, one per frame of the original. Its
    // content is not looked at.
    std::vector<MatchedData> matched(loop().audioManager1->ultraData->frames());
    const float easy =
        CompareScript(Globals::originalAmpList, Globals::Difficulty::Easy)
            .compareSounds(*loop().audioManager1->ultraData, *p(0).spectrumData, matched);
    const float hard =
        CompareScript(Globals::originalAmpList, Globals::Difficulty::Hard)
            .compareSounds(*loop().audioManager1->ultraData, *p(0).spectrumData, matched);
    // If both difficulties gave the same score, the next check would pass whichever one the task
    // had used.
    ASSERT_NE(easy, hard) << "the two difficulties must tell the turn apart";
    EXPECT_EQ(p(0).curScore, easy);
}

// A task that fails is logged and still completes: the turn scores 0 and the game goes on.
struct FailCase {
    // The value for failTasksForTest that selects the task to fail.
    unsigned task;
    const char* message; // what the log says
    const char* name;
};

// googletest finds this through the type's namespace and prints the case by name instead of as raw
// bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class FailingTask : public ScoringPipeline, public testing::WithParamInterface<FailCase> {
  protected:
    // Runs even when an assertion ended the test early. Without the reset the global switch would
    // make tasks fail in the tests that follow.
    void TearDown() override {
        scoring::failTasksForTest = 0;
        ScoringPipeline::TearDown();
    }
};

TEST_P(FailingTask, TurnScoresZeroAndTheResultsStillAppear) {
    const auto [task, message, name] = GetParam();
    const auto sound = siren(1.0);
    addPlayers({"Ann"});
    makeQuiz({sound, cuckoo(1.0)});
    // Set before the round starts, because the original's analysis already runs then and is one of
    // the tasks to fail.
    scoring::failTasksForTest = task;
    startRound();
    ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    playTurn(sound);
    ASSERT_EQ(Globals::currentState, State::currentResults);
    ASSERT_TRUE(waitForResults()) << "the results never wait for ever";
    // Reset before moving on, so that the second sound's analysis, the take's and their comparison
    // run normally. The score above 90 at the end shows that no state of the failed turn is
    // carried over.
    scoring::failTasksForTest = 0;
    EXPECT_TRUE(log.has(engine::LogLevel::Error, message));
    EXPECT_EQ(p(0).curScore, 0.0f);
    EXPECT_EQ(p(0).totalScore, 0.0f);
    EXPECT_TRUE(p(0).isFinished.load());
    EXPECT_EQ(textOf(loop().scoreRows[0].get(), "scoreText"), "0.0%");

    // The next sound is scored as usual.
    ASSERT_TRUE(press("changeState"));
    ASSERT_TRUE(runUntil([] { return Globals::currentState == State::PlayerInput; }));
    playTurn(cuckoo(1.0));
    ASSERT_TRUE(waitForResults());
    EXPECT_GT(p(0).curScore, 90.0f);
}

// Each of the three steps of scoring has its own message in the log, so the test also tells which
// step failed.
const FailCase kFailCases[] = {{scoring::kFailOriginal, "Analysing the sound failed", "Original"},
                               {scoring::kFailTurn, "Analysing a recording failed", "Turn"},
                               {scoring::kFailComparison, "Scoring a turn failed", "Comparison"}};

// The name becomes part of the test's name, where googletest allows only letters, digits and
// underscores, so a case name must not contain spaces.
std::string failCaseName(const testing::TestParamInfo<FailCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EachTask, FailingTask, testing::ValuesIn(kFailCases), failCaseName);

TEST_F(ScoringPipeline, AmplitudeListIsLoudestFirstWithEqualFramesInOrder) {
    // Loud, then silent (many frames of equal loudness 0), then quieter.
    auto sound = siren(0.5, 0.8f);
    // Half a second of zeros gives a long run of frames with the same loudness, which is what the
    // rule for ties needs.
    sound.resize(sound.size() + kRate / 2, 0.0f);
    const auto quiet = siren(0.5, 0.2f);
    sound.insert(sound.end(), quiet.begin(), quiet.end());
    begin(1, {sound});
    const auto& list = *Globals::originalAmpList;
    ASSERT_EQ(list.size(), loop().audioManager1->ultraData->frames());
    std::vector<int> indices;
    for (size_t i = 0; i < list.size(); ++i) {
        indices.push_back(list[i].index);
        // Neighbours are compared, so the first entry has none to check. Loudness may not rise,
        // and among equals the index must rise: loudnesses 5, 0, 0, 2 give the order 0, 3, 1, 2.
        if (i > 0) {
            EXPECT_GE(list[i - 1].amp, list[i].amp);
            if (list[i - 1].amp == list[i].amp) {
                EXPECT_LT(list[i - 1].index, list[i].index);
            }
        }
    }
    // Sorted, the indices must be 0, 1, 2 and so on up to the frame count, so no frame is missing
    // and none is listed twice.
    std::sort(indices.begin(), indices.end());
    std::vector<int> expected(list.size());
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(indices, expected);
    // Both point to the same spectrogram object, not to two equal ones, so the diagrams draw the
    // data that the scoring used.
    EXPECT_EQ(Globals::originalSoundSpectrumData, loop().audioManager1->ultraData);
}

} // namespace
