#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/Sequence.h"
#include "engine/Ui.h"
#include "round/RoundHost.h"
#include "state/MatchedData.h"
#include "state/Spectrogram.h"

class AudioRecorder;
class FinalResultScores;
class MenuMusic;
class textUpdater;
class player;
struct OriginalAnalysisJob;

// The round controller: plays every sound of the current quiz, lets every player record an
// imitation in turn, starts the scoring of each turn and shows the rankings.
class MainGameLoop : public engine::ComponentBase<MainGameLoop> {
  public:
    engine::Ref<engine::GameObject> gameLoopUI;
    engine::Ref<engine::GameObject> gameLoopTutorialUI;
    engine::Ref<engine::GameObject> playerTransitionUI;
    engine::Ref<engine::GameObject> fftAnalysisTransitionUI;
    engine::Ref<engine::GameObject> soundTransitionUI;
    engine::Ref<engine::GameObject> currentResultsUI;
    engine::Ref<engine::GameObject> finalResultsUI;
    engine::Ref<FinalResultScores> finalScores; // the ranking shown in finalResultsUI
    engine::Ref<engine::GameObject> calculatingScoresUI;
    engine::Ref<textUpdater> totaltext;
    engine::Ref<engine::GameObject> scoreRowTemplate;
    std::vector<engine::Ref<AudioRecorder>> records;
    engine::Ref<AudioRecorder> recorder;
    engine::Ref<engine::GameObject> recorderTemplate;
    int32_t playerIndex = 0;
    std::vector<engine::Ref<engine::GameObject>> scoreRows;
    engine::Ref<AudioRecorder> audioManager1;
    engine::Ref<AudioRecorder> audioManager2;
    engine::Ref<engine::Image> FFTOriginalImage;
    engine::Ref<engine::Image> FFTMimicImage;
    engine::Ref<engine::Image> DTWImageImage;
    engine::Ref<engine::GameObject> SoundNameDisplay;
    engine::Ref<engine::GameObject> confirmNoExitGameplay;

    // Set where the scene is built: who is told when the round is left, and the music that
    // the round quiets and starts again.
    RoundHost host;
    engine::Ref<MenuMusic> music;

    // Every round has its own number; leaving a round or starting one moves it on, and work
    // that an older round started hands nothing over.
    static inline std::atomic<uint64_t> roundGeneration{0};

    // Starts a round of the current quiz from the start state; false when it did not start (a
    // guard was set, a recording runs, the quiz is missing or empty).
    bool startRound();

    // State machine. changeState is the step the Continue control takes (its press passes the
    // guards); the round's own steps go on through nextState, which passes the same guards.
    void changeState();
    void nextState();
    void changeUIAfterWait();
    void changeUI();
    void TransitionPlayer();
    void performPlayerTransition();
    engine::Sequence waitforMenu();

    // Scoring of the turns.
    void getOrigSpectrumData();
    void getScore();
    engine::Sequence getScoreTask(int32_t curPlayer, engine::Ref<AudioRecorder> audioManagerOrig,
                                  std::shared_ptr<engine::AudioClip> clip);
    static Spectrogram CalculateFFTTask(const std::vector<float>& multiChannelSamples,
                                        int32_t numChannels, int32_t numTotalSamples,
                                        float clipLength, bool original);

    // Controls.
    void playSound();
    void playSoundScoreScreen();
    void changeQuestion();
    void confirmExitToHome();
    void confirmNoExitToHome();
    void backToHome();
    void backToHomeCat();
    void RedoQuiz();
    void PlayAgain();
    void turnOffTutorial();
    // The hidden analysis diagrams of a player's turn (only while they are switched on).
    void showSpectrumData(int32_t playerNumber);
    void disableSpectrumData();
    // Each diagram becomes a new texture, shown whole in place of the image's sprite. A
    // spectrogram without frames throws and leaves the image as it was.
    static void SpectrumGraphFFT(engine::Image& usedImage, const Spectrogram& listFreq);
    static void SpectrumGraphDistanceMatrix(engine::Image& usedImage, const Spectrogram& listFreq1,
                                            const Spectrogram& listFreq2,
                                            std::span<const MatchedData> matchedScore);
    // The distance of two frames, computed exactly like the matching's frame distance.
    static double VectorDistance(std::span<const double> listOne, std::span<const double> listTwo);

    // Results.
    engine::Sequence DisplayResults();

    void remapReferences(const engine::CloneMap& map) override;

  private:
    engine::Sequence soundTransition();
    engine::Sequence playerTransition();
    engine::Sequence playerTransitionFirst();
    engine::Sequence goingHome();
    engine::Sequence originalAnalysisHandOver(std::shared_ptr<OriginalAnalysisJob> job);

    // The recording screen goes with its leave-confirmation, which belongs to it.
    void hideRecordingScreen();
    void rebuildRecordingSlots();
    void prepareOriginalSound();
    void beginRound();
    void nextQuestion();
    void slotHandOver(const char* message);
    void setQuestionTexts(const char* outOfBoundsMessage);
    int32_t numberOfQuestions() const;
    // Runs a sequence of the round and keeps its handle, so that leaving the round stops it.
    void startRoundSequence(engine::Sequence s);
    void stopRoundSequences();

    std::vector<engine::SequenceHandle> roundSequences;
    std::shared_ptr<OriginalAnalysisJob> originalJob; // the newest analysis of the sound
};
