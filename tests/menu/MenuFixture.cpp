/*
 * Drives the whole menu scene the way a player would: it finds a shown control by the operation it
 * calls, presses it and steps frames so that the menu can react. boot() has to come first, because
 * it sets the menu pointer that most helpers follow. Game time moves only with the frames, while
 * sound files are read on worker threads in real time, so the waiting helpers watch the wall clock
 * too. The state they act on is shared through Globals and the data folder; a restart clears the
 * first and keeps the second.
 */
#include "MenuFixture.h"

#include "engine/ObjectStoreWriter.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "engine/Analytics.h"
#include "engine/Engine.h"
#include "engine/TaskPool.h"
#include "scene/ControlFinder.h"
#include "scene/GameScene.h"
#include "state/AudioClipFile.h"
#include "store/SavedSoundLoader.h"
#include "support/StoreFixture.h"

namespace {

// Without text the first shown candidate is taken, so a test names a text when several rows offer
// the same operation. Returns null when nothing matches.
template <class C>
C* findShown(const engine::Scene& scene, engine::ui::ControlInfo::Kind kind,
             const std::string& name, const std::string& text) {
    const auto candidates = controls::shown<C>(scene, kind, name);
    if (text.empty()) return candidates.empty() ? nullptr : candidates.front();
    return controls::nearestShowing(candidates, text);
}

} // namespace

// Globals outlives each fixture, so what an earlier test left there is cleared before this one
// starts.
MenuFixture::MenuFixture() {
    Globals::Reset();
}

// Does not wait for the start-up guards to clear; a test that needs a settled menu waits for
// globalMutex itself.
void MenuFixture::boot() {
    menu = buildGameScene(*engine).menu;
    engine->frame(1.0f / 60.0f);
}

// The order matters: the old engine goes first, then its worker tasks are waited out, so that none
// of them is still running when Globals is cleared for the new run. Pointers a test took from the
// old scene are dead afterwards; only menu is renewed. Stored sounds may still be loading on
// return.
void MenuFixture::restart() {
    engine.reset();
    engine::TaskPool::waitAll();
    Globals::Reset();
    engine = std::make_unique<engine::Engine>();
    boot();
    runUntil([] { return !Globals::globalMutex; });
}

// True means that the button took the press, not that the menu acted on it: a press dropped by a
// guard also returns true. No frame runs when it fails.
bool MenuFixture::press(const std::string& operation, const std::string& text) {
    auto* b =
        findShown<engine::Button>(scene(), engine::ui::ControlInfo::Kind::Button, operation, text);
    if (!b || !engine::ui::press(*b)) return false;
    engine->frame(1.0f / 60.0f);
    return true;
}

// Flips the present state, so a second call on the same row takes the first one back.
bool MenuFixture::toggle(const std::string& operation, const std::string& text) {
    auto* t =
        findShown<engine::Toggle>(scene(), engine::ui::ControlInfo::Kind::Toggle, operation, text);
    if (!t || !engine::ui::setToggle(*t, !t->isOn)) return false;
    engine->frame(1.0f / 60.0f);
    return true;
}

engine::InputField* MenuFixture::input(const std::string& fieldName) {
    return engine::ui::findInput(scene(), fieldName);
}

bool MenuFixture::runUntil(const std::function<bool()>& pred, double maxSeconds) {
    // Files are read on worker threads, which a loaded machine may keep waiting longer than
    // the frames of maxSeconds take: once the game time is spent, the frames go on a
    // millisecond apart until the wall clock has given as long.
    const double end = engine->timeExact() + maxSeconds;
    // Both limits count from the same start. With 10 seconds, the 600 or so frames may be over in
    // a moment, and the rest of the 10 real seconds is then spent in one-millisecond steps.
    const auto wallEnd = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(maxSeconds));
    while (!pred()) {
        if (engine->timeExact() >= end) {
            if (std::chrono::steady_clock::now() >= wallEnd) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        engine->frame(1.0f / 60.0f);
    }
    return true;
}

// Only real time is limited here. Each pass adds a sixtieth of a second of game time and sleeps at
// least a millisecond, so 20 seconds can carry the game clock up to about 333 seconds forward.
bool MenuFixture::soundsLoaded(double maxSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (SavedSoundLoader::loading()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        engine->frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The first match wins when names repeat, as they do after a restore; null when there is none.
std::shared_ptr<Subsection> MenuFixture::category(const std::string& name) const {
    for (auto& c : menu->subsec)
        if (c->catName == name) return c;
    return nullptr;
}

void MenuFixture::saveUnwritableRecording() {
    // Clears the folder, with any sound files in it, because a plain file cannot be created where
    // a folder stands.
    std::filesystem::remove_all(dataDir.path() / "sounds");
    { std::ofstream(dataDir.path() / "sounds") << "x"; }
    ASSERT_TRUE(press("addOne"));
    recordInPopup(tone(0.5));
    ASSERT_TRUE(press("saveAndCloseEditablePopUp"));
}

std::filesystem::path MenuFixture::soundFile(int64_t id) const {
    engine::ObjectStoreWriter::flush(); // what is on disk at the path, once the saves are done
    return dataDir.path() / "sounds" / (std::to_string(id) + ".wav");
}

int MenuFixture::referenceCount(int64_t id) const {
    auto it = Globals::audioClipDictionary.find(id);
    return it == Globals::audioClipDictionary.end() ? -1 : it->second->referenceCount;
}

std::vector<std::string> MenuFixture::events() const {
    return engine::Analytics::events();
}

// The page shows before its guards are released, and presses made in between are dropped, hence
// the second wait. A failed assertion ends only this helper, not the calling test.
void MenuFixture::openCategory(const std::string& name) {
    menu->sounds.editCatagory(category(name));
    ASSERT_TRUE(runUntil([this] { return shown(menu->editCategoryUI); }));
    ASSERT_TRUE(runUntil([] { return !Globals::globalMutex && !Globals::globalMutexStart; }));
}

// The same button starts and stops the take. 22050 samples last 0.5 seconds, so the stop comes
// after 0.7.
void MenuFixture::recordInPopup(const std::vector<float>& samples) {
    mic->feed(samples);
    ASSERT_TRUE(press("recordCat"));
    advance(static_cast<double>(samples.size()) / 44100.0 + 0.2);
    ASSERT_TRUE(press("recordCat"));
}

std::vector<float> MenuFixture::tone(double seconds, double hz) {
    std::vector<float> s(static_cast<size_t>(seconds * 44100));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * double(i) / 44100.0));
    return s;
}

// The n records share one clip of a second but are separate objects, named "Pair 1", "Pair 2" and
// so on. Ids start at 100 in every call, so two such categories repeat them. Inserting at the
// front shifts the index of every other category.
std::shared_ptr<Subsection> MenuFixture::addCategoryOf(int n, const std::string& name,
                                                       Globals::Difficulty d) {
    auto cat = std::make_shared<Subsection>();
    cat->catName = name;
    auto clip = engine::AudioClip::create(name, 44100, 1, 44100);
    auto samples = tone(1.0);
    clip->setData(samples, 0);
    for (int i = 0; i < n; ++i) {
        auto q = std::make_shared<question>();
        q->soundName = name + " " + std::to_string(i + 1);
        q->uniqueID = 100 + i; // a built-in identifier: no file, no release
        q->sound = clip;
        q->difficulty = d;
        cat->questionList.push_back(q);
    }
    menu->subsec.insert(menu->subsec.begin(), cat);
    return cat;
}
