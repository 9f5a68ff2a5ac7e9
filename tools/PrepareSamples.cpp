#include "tools/PrepareSamples.h"

#include <utility>

#include "audio/WavData.h"

void prepareSamples(SoundData& sound, bool trim) {
    if (!trim || sound.channels < 1 || sound.sampleRate < 1) return;
    // The game's own trimming: one channel, the quiet start and end cut with 0.1 s of margin,
    // done in place so that a long sound is not copied. Nothing left is scored as empty.
    sound.samples = wav::trimSamples(wav::mixDown(std::move(sound.samples), sound.channels),
                                     wav::kSilenceThreshold, sound.sampleRate);
    sound.channels = 1;
    sound.frames = static_cast<int32_t>(sound.samples.size());
}
