#include "tools/PrepareSamples.h"

#include "audio/SaveWav.h"
#include "engine/Audio.h"

void prepareSamples(SoundData& sound, bool trim) {
    if (!trim || sound.channels < 1 || sound.sampleRate < 1) return;
    // The game's own trimming: one channel, the quiet start and end cut with 0.1 s of margin.
    auto clip = engine::AudioClip::create("input", sound.frames, sound.channels, sound.sampleRate);
    clip->setData(sound.samples, 0);
    const auto trimmed = SaveWav::TrimSilence(clip, 0.01f);
    sound.channels = 1;
    if (!trimmed) { // nothing left: scored as an empty sound
        sound.samples.clear();
        sound.frames = 0;
        return;
    }
    sound.samples = trimmed->data();
    sound.frames = trimmed->samples();
    sound.sampleRate = trimmed->frequency();
}
