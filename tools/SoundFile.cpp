#include "tools/SoundFile.h"

#include "engine/AudioFileDecoder.h"

bool readSoundFile(const std::string& path, SoundData& sound, std::string& error) {
    sound = SoundData{};
    if (!engine::decodeFileToMono(path, sound.samples, error)) return false;
    sound.channels = 1;
    sound.sampleRate = engine::kDecodedSampleRate;
    sound.frames = static_cast<int32_t>(sound.samples.size());
    return true;
}
