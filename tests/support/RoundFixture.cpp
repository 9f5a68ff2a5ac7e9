/*
 * Sets up a playable round with synthetic sounds and drives it as a player would, by pressing
 * buttons by operation name and feeding the scripted microphone. The constructor builds the menu,
 * players and round layout; addPlayers() and makeQuiz() then put names and sounds into Globals,
 * startRound() starts the loop, and playTurn() and waitForResults() carry it on. Time passes
 * through runUntil(), which steps the engine frame by frame and notes state changes in a list.
 * Globals is shared with the game code and is reset at both ends of the fixture's life.
 */
#include "support/RoundFixture.h"

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "audio/AudioRecorder.h"
#include "engine/Engine.h"
#include "menu/MainMenuManager.h"
#include "round/MainGameLoop.h"
#include "state/ControlGuards.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "state/question.h"

namespace testsound {

// The pitch climbs from 600 Hz to 1400 Hz at the middle and falls back; a quarter of the way in it
// is 1000 Hz.
std::vector<float> siren(double seconds, float gain) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    std::vector<float> s(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        const double f = 600 + 800 * (t < 0.5 ? 2 * t : 2 * (1 - t));
        // The phase is summed sample by sample because the frequency keeps changing; multiplying
        // the current frequency by the elapsed time would give the wrong pitch.
        phase += 2 * M_PI * f / kRate;
        s[i] = gain * static_cast<float>(std::sin(phase));
    }
    return s;
}

// Two steady notes with silence after each. Over 2 seconds, 700 Hz sounds up to 0.8 s and 560 Hz
// from 1.0 s to 1.9 s.
std::vector<float> cuckoo(double seconds, float gain) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    std::vector<float> s(n, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / double(n);
        double f = 0;
        if (t < 0.4)
            f = 700;
        else if (t > 0.5 && t < 0.95)
            f = 560;
        if (f > 0) s[i] = gain * static_cast<float>(std::sin(2 * M_PI * f * double(i) / kRate));
    }
    return s;
}

// The seed fixes the sequence, so a test hears the same noise on every run with the same standard
// library.
std::vector<float> noise(size_t n, float amplitude, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> s(n);
    for (auto& v : s)
        v = d(gen);
    return s;
}

// The result has the length of a: a longer b is cut off, and a shorter one is mixed into the
// beginning only.
std::vector<float> plus(std::vector<float> a, const std::vector<float>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        a[i] += b[i];
    return a;
}

std::shared_ptr<engine::AudioClip> clip(const std::string& name, const std::vector<float>& s) {
    auto c = engine::AudioClip::create(name, static_cast<int>(s.size()), 1, kRate);
    c->setData(s, 0);
    return c;
}

} // namespace testsound

RoundFixture::RoundFixture() {
    // Must come before the assignments to Globals below, which it would otherwise undo.
    Globals::Reset();
    // Presses pass the guards of their operations, as in the game's scene.
    engine::ui::setPressGate(ControlGuards::pass);
    Globals::persistentDataPath = dataDir.path().string();
    Globals::menuState = Globals::menuTab::disabled;
    Globals::emptySound =
        engine::AudioClip::create("EmptySound", testsound::kRate / 10, 1, testsound::kRate);

    auto menuObject = make("Menu");
    menu = &menuObject->addComponent<MainMenuManager>();
    backgroundPlayer = &menuObject->addComponent<engine::AudioSource>();
    auto& music = menuObject->addComponent<MenuMusic>();
    music.audioSourceBackground = backgroundPlayer;
    music.backgroundClip = testsound::clip("Music", testsound::cuckoo(2.0));
    menu->music = &music;
    originalPlayer = &make("OriginalPlayer")->addComponent<engine::AudioSource>();
    Globals::origionalAudioSource = originalPlayer;
    Globals::audioSource = originalPlayer;
    auto next = make("nextPlayerUI");
    // The clip has a name and nothing else, which is enough for it to be looked up without moving
    // anything.
    engine::AnimationClip leave;
    leave.name = "leaveAnimation";
    next->addComponent<engine::Animation>().addClip(leave);
    next->setActive(false);
    Globals::nextPlayerUI = next.get();

    layout = buildRoundLayout(nullptr);
    // Leads from the round back to the menu. The callback captures this fixture, so it must not be
    // called after the fixture is gone.
    layout.loop->host.roundLeft = [this](RoundHost::LeftFor next) {
        menu->showPageAfterRound(next);
    };
    layout.loop->music = &music;
    // The loop, the recorders and the menu share one MenuMusic, so they all act on the same
    // background player.
    for (auto* slot : scene().components<AudioRecorder>(true))
        slot->music = &music;
    engine->frames(1);
}

RoundFixture::~RoundFixture() {
    // Globals outlives the fixture, so what this test put there is reset before the next one
    // starts.
    Globals::Reset();
}

// Appends to the list, so a second call adds players to those already there.
void RoundFixture::addPlayers(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        auto p = std::make_shared<player>();
        p->playerName = name;
        Globals::playerList.push_back(p);
    }
}

// Replaces the current quiz. Names count from 1 and identifiers from 100, so the second sound is
// "Sound 2" with identifier 101.
void RoundFixture::makeQuiz(const std::vector<std::vector<float>>& sounds,
                            const std::string& catName) {
    auto quiz = std::make_shared<Subsection>();
    quiz->catName = catName;
    for (size_t i = 0; i < sounds.size(); ++i) {
        auto q = std::make_shared<question>();
        q->soundName = "Sound " + std::to_string(i + 1);
        q->uniqueID = static_cast<int64_t>(100 + i);
        q->sound = testsound::clip(q->soundName, sounds[i]);
        quiz->questionList.push_back(q);
    }
    // The total is a member of its own and does not follow the question list, so it is set here.
    quiz->totalQuestions = static_cast<int32_t>(sounds.size());
    Globals::currentQuiz = quiz;
}

void RoundFixture::startRound() {
    Globals::menuState = Globals::menuTab::disabled;
    loop().startRound();
    watchState();
}

// False both when no such button is found and when the press itself is refused.
bool RoundFixture::press(const std::string& operation) {
    auto* b = engine::ui::findButton(scene(), operation);
    return b && engine::ui::press(*b);
}

// Calls the guards directly instead of going through the button's own press, to try an operation
// whose button could not be pressed on screen. True means only that a button was found, not that
// the guards let the handler run.
bool RoundFixture::pressHidden(const std::string& operation, engine::GameObject* under) {
    const auto buttons = under ? under->getComponentsInChildren<engine::Button>(true)
                               : scene().components<engine::Button>(true);
    for (auto* b : buttons)
        if (b->operation == operation) {
            // Copied first, because the handler may change or destroy the button it belongs to.
            const auto leadIn = b->leadIn;
            const auto handler = b->onClick;
            ControlGuards::pass(operation, leadIn, handler);
            return true;
        }
    return false;
}

// Null while the index is negative or past the last slot. The loop keeps ownership of the
// recorder.
AudioRecorder* RoundFixture::currentSlot() {
    const auto& records = loop().records;
    const int i = loop().playerIndex;
    if (i < 0 || static_cast<size_t>(i) >= records.size()) return nullptr;
    return records[i].get();
}

// Notes a state only when it differs from the last one noted, with the game time. It samples
// between frames, so a state that comes and goes within one frame leaves no entry.
void RoundFixture::watchState() {
    if (changes.empty() || changes.back().state != Globals::currentState)
        changes.push_back({Globals::currentState, engine->timeExact()});
}

// The condition is tested before the limits, so one that already holds returns true without
// running a frame. Both limits are needed: game time bounds the round, and 300 seconds of wall
// time stop a run whose frames have become very slow.
bool RoundFixture::runUntil(const std::function<bool()>& pred, double maxSeconds) {
    const double end = engine->timeExact() + maxSeconds;
    const auto wallLimit = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!pred()) {
        if (engine->timeExact() >= end || std::chrono::steady_clock::now() > wallLimit)
            return false;
        engine->frames(1);
        watchState();
        // Workers get wall time; game time moves on slowly meanwhile (slow sanitizer builds).
        if (engine::TaskPool::running() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RoundFixture::advanceWatching(double seconds) {
    // Frame times add up with rounding, and without this slack a sum just under the target would
    // cost an extra frame. The limit passed below is a second longer, so the condition is met
    // first.
    const double end = engine->timeExact() + seconds - 1e-9;
    runUntil([&] { return engine->timeExact() >= end; }, seconds + 1);
}

// The record button is found only once the sound has been played, so its presence means there is
// nothing left to do and repeated calls are harmless.
void RoundFixture::listen() {
    if (engine::ui::findButton(scene(), "record")) return;
    ASSERT_TRUE(press("playSound"));
    ASSERT_NE(engine::ui::findButton(scene(), "record"), nullptr) << "the sound was heard";
}

void RoundFixture::playTurn(const std::vector<float>& imitation) {
    ASSERT_EQ(Globals::currentState, Globals::State::PlayerInput);
    // A failed ASSERT in listen() leaves only that function; the turn goes on to the checks below.
    listen();
    // Fed before recording starts, so that the samples are waiting when the microphone opens.
    mic->feed(imitation);
    ASSERT_TRUE(press("record"));
    ASSERT_TRUE(Globals::isRecording);
    // Runs for the length of the imitation plus 0.2 s, so its end is not cut off: 2 s of samples
    // take 2.2 s.
    advanceWatching(static_cast<double>(imitation.size()) / testsound::kRate + 0.2);
    ASSERT_TRUE(press("record"));
    ASSERT_FALSE(Globals::isRecording);
    ASSERT_TRUE(press("TransitionPlayer"));
}

// The 300 seconds of wall time in runUntil() still apply. The results object may not exist yet,
// hence the null test.
bool RoundFixture::waitForResults() {
    // The scores take what wall time the workers need: the game-time limit is generous.
    return runUntil(
        [&] { return loop().currentResultsUI && loop().currentResultsUI->activeSelf(); }, 600);
}

// A null object, a missing label and a label without a Text all give an empty string, so an empty
// result does not prove that the label exists.
std::string RoundFixture::textOf(engine::GameObject* obj, const std::string& labelName) {
    if (!obj) return "";
    auto* o = obj->find(labelName);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "";
}
