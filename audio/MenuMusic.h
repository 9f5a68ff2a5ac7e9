#pragma once
#include <memory>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Ref.h"

// The menu's background music. The menu starts it; a recording, a played sound and the round
// quiet it, and the round starts it again when it moves on.
class MenuMusic : public engine::ComponentBase<MenuMusic> {
  public:
    engine::Ref<engine::AudioSource> audioSourceBackground;
    std::shared_ptr<engine::AudioClip> backgroundClip;

    // Starts the music, looping, unless it plays already.
    void TurnBackgroundAudioOn();
    void TurnBackgroundAudioOff();
    // Stops the sound players (Globals::audioSource, Globals::origionalAudioSource), then
    // starts the music unless it plays already.
    void TurnBackgroundAudioOnRestart();
};
