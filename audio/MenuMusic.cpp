/*
 * Switches one looping audio source on and off for the menu, doing nothing when that source is
 * missing.
 */
#include "audio/MenuMusic.h"

#include "state/Globals.h"

void MenuMusic::TurnBackgroundAudioOn() {
    // Returning while it already plays keeps the music from starting over when a caller asks
    // again.
    if (!audioSourceBackground || audioSourceBackground->isPlaying()) return;
    audioSourceBackground->volume = 1;
    audioSourceBackground->clip = backgroundClip;
    audioSourceBackground->loop = true;
    audioSourceBackground->play();
}

void MenuMusic::TurnBackgroundAudioOff() {
    if (!audioSourceBackground) return;
    audioSourceBackground->volume = 1;
    audioSourceBackground->loop = false;
    audioSourceBackground->stop();
}

void MenuMusic::TurnBackgroundAudioOnRestart() {
    if (auto* s = Globals::audioSource.get()) s->stop();
    if (auto* s = Globals::origionalAudioSource.get()) s->stop();
    TurnBackgroundAudioOn();
}
