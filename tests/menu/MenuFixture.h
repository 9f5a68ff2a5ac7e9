#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Ui.h"
#include "menu/MainMenuManager.h"
#include "support/EngineFixture.h"

// The whole scene on the stepped clock, started up in a temporary data folder.
class MenuFixture : public EngineFixture {
  protected:
    MenuFixture();

    MainMenuManager* menu = nullptr;

    // Builds the scene and runs the start-up frame.
    void boot();
    // Ends this run and starts the game again on the same data folder.
    void restart();

    // Presses the shown button that calls operation; with text, the one whose own caption or
    // tile or row shows it. False when there is none.
    bool press(const std::string& operation, const std::string& text = "");
    bool toggle(const std::string& operation, const std::string& text);
    engine::InputField* input(const std::string& fieldName);
    bool shown(engine::GameObject* panel) const { return panel && panel->activeInHierarchy(); }

    // Runs frames until pred holds or maxSeconds pass, of game time and of the wall clock.
    bool runUntil(const std::function<bool()>& pred, double maxSeconds = 10);
    // Runs frames paced on the wall clock until the stored sounds are loaded (at most
    // maxSeconds of it): their reads take the wall time they need, which frames run as fast
    // as they can do not give them.
    bool soundsLoaded(double maxSeconds = 20);

    std::shared_ptr<Subsection> category(const std::string& name) const;
    std::filesystem::path soundFile(int64_t id) const;
    int referenceCount(int64_t id) const; // -1 when not in the dictionary
    std::vector<std::string> events() const;

    // Opens the edit page of the named category (from the main page).
    void openCategory(const std::string& name);
    // In the sound popup: records the samples (fed to the microphone) and stops.
    void recordInPopup(const std::vector<float>& samples);
    // Adds a new sound in the open edit page whose recording cannot be written (the sounds
    // folder cannot be made: a file has its name) and presses save.
    void saveUnwritableRecording();
    // A tone loud enough to survive the trimming.
    static std::vector<float> tone(double seconds, double hz = 440);
    // A category of n copies of one placeholder-free sound, at the front of the catalog.
    std::shared_ptr<Subsection> addCategoryOf(int n, const std::string& name,
                                              Globals::Difficulty d = Globals::Difficulty::Easy);
};
