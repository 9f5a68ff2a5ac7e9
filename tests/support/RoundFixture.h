#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Ui.h"
#include "scene/RoundLayout.h"
#include "state/Globals.h"
#include "support/EngineFixture.h"

class AudioRecorder;
class MainMenuManager;
class player;

// Deterministic test sounds at 44 100 Hz.
namespace testsound {
constexpr int kRate = 44100;
// A siren: a tone sweeping 600 -> 1400 -> 600 Hz.
std::vector<float> siren(double seconds, float gain = 0.6f);
// A cuckoo: two falling notes with a pause.
std::vector<float> cuckoo(double seconds, float gain = 0.6f);
// Uniform noise of the given amplitude, seeded.
std::vector<float> noise(size_t n, float amplitude, unsigned seed = 7);
std::vector<float> plus(std::vector<float> a, const std::vector<float>& b);
std::shared_ptr<engine::AudioClip> clip(const std::string& name, const std::vector<float>& s);
} // namespace testsound

// The round's screens on a stepped clock, with the menu's players and a scripted microphone.
class RoundFixture : public EngineFixture {
  protected:
    RoundFixture();
    ~RoundFixture() override;

    RoundLayout layout;
    MainMenuManager* menu = nullptr;
    engine::AudioSource* originalPlayer = nullptr;
    engine::AudioSource* backgroundPlayer = nullptr;

    MainGameLoop& loop() { return *layout.loop; }

    void addPlayers(const std::vector<std::string>& names);
    // A quiz of the given sounds, named "Sound 1", "Sound 2", ...
    void makeQuiz(const std::vector<std::vector<float>>& sounds,
                  const std::string& catName = "Test");
    // The set-up's start: the menu goes away and the round leaves Start.
    void startRound();

    // Presses the shown button that calls operation (the first in scene order).
    bool press(const std::string& operation);
    // Runs a press of the button that calls operation (the first under `under`, or in the
    // scene) through the press gate, also where the button is not shown: what the operation
    // does in a state the player cannot press it in (the final ranking's way home in the middle
    // of a turn, the recorder of a slot that is hidden). False when there is no such button.
    bool pressHidden(const std::string& operation, engine::GameObject* under = nullptr);
    // The shown slot of the current turn.
    AudioRecorder* currentSlot();

    // Frames of 1/60 s until pred holds (checked after each frame) or the game time limit
    // passes; workers get the wall time they need. Returns whether pred held.
    bool runUntil(const std::function<bool()>& pred, double maxSeconds = 30);
    // Every change of Globals::currentState seen by runUntil/advanceWatching, with its time.
    struct StateChange {
        Globals::State state;
        double time;
    };
    std::vector<StateChange> changes;
    void advanceWatching(double seconds);

    // A turn's record button shows once the sound was played: presses "Play the sound" unless
    // it shows already.
    void listen();
    // One turn: listens, feeds the samples, records them, stops, and presses the done control.
    void playTurn(const std::vector<float>& imitation);
    // Waits in the results until every score is in and the rows are shown.
    bool waitForResults();

    // The text of the named label under obj (depth-first), or "".
    static std::string textOf(engine::GameObject* obj, const std::string& labelName);

  private:
    void watchState();
};
