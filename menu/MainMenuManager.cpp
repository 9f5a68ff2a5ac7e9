#include "menu/MainMenuManager.h"

#include "engine/Engine.h"
#include "state/Globals.h"

MainMenuManager* MainMenuManager::find() {
    auto* e = engine::Engine::instance();
    return e ? e->scene().component<MainMenuManager>(true) : nullptr;
}

void MainMenuManager::updateUI() {
    TurnBackgroundAudioOn();
}

void MainMenuManager::TurnBackgroundAudioOn() {
    if (!audioSourceBackground || audioSourceBackground->isPlaying()) return;
    audioSourceBackground->volume = 1;
    audioSourceBackground->clip = backgroundClip;
    audioSourceBackground->loop = true;
    audioSourceBackground->play();
}

void MainMenuManager::TurnBackgroundAudioOff() {
    if (!audioSourceBackground) return;
    audioSourceBackground->volume = 1;
    audioSourceBackground->loop = false;
    audioSourceBackground->stop();
}

void MainMenuManager::TurnBackgroundAudioOnRestart() {
    if (auto* s = Globals::audioSource.get()) s->stop();
    if (auto* s = Globals::origionalAudioSource.get()) s->stop();
    TurnBackgroundAudioOn();
}
