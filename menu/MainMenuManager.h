#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Component.h"

// The menu controller: shows the menu page of Globals::menuState and plays the menu's
// background music.
class MainMenuManager : public engine::ComponentBase<MainMenuManager> {
  public:
    // --- background music ----------------------------------------------------------
    engine::AudioSource* audioSourceBackground = nullptr;
    std::shared_ptr<engine::AudioClip> backgroundClip;

    // --- navigation ----------------------------------------------------------------
    void updateUI();
    void TurnBackgroundAudioOn();
    void TurnBackgroundAudioOff();
    void TurnBackgroundAudioOnRestart();

    // The scene's menu controller, or nullptr.
    static MainMenuManager* find();
};
