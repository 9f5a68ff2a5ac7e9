#pragma once
// The menu's own clips: the placeholder of a sound not yet recorded, the silent empty sound
// and the looping background music.
#include "scene/sounds/Synth.h"

namespace sounds {

// A short, neutral chime that stands in for a sound nobody has recorded yet.
Samples newSoundChime();

// A short stretch of silence.
Samples emptySound();

// Length of one pass of the background music: 8 bars at 128 beats a minute.
inline constexpr int kMusicBeatsPerLoop = 32;
inline constexpr float kMusicBeatsPerMinute = 128.0f;
inline constexpr int kMusicLoopSamples =
    static_cast<int>(kMusicBeatsPerLoop * 60.0f / kMusicBeatsPerMinute * kSampleRate);

// A cheerful loop of chords, bass, drums and melody. The last sample runs on into the first
// without a step, so the loop can repeat forever.
Samples backgroundMusic();

} // namespace sounds
