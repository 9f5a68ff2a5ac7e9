#include "tools/SoundFile.h"

#include <sndfile.h>

#include <limits>
#include <memory>

bool readSoundFile(const std::string& path, SoundData& sound, std::string& error) {
    SF_INFO info{};
    SNDFILE* raw = sf_open(path.c_str(), SFM_READ, &info);
    if (!raw) {
        error = sf_strerror(nullptr);
        return false;
    }
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(raw, sf_close);
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        error = "no audio in the file";
        return false;
    }
    const auto maxValues = static_cast<sf_count_t>(std::numeric_limits<int32_t>::max());
    if (info.frames > maxValues / info.channels) {
        error = "the sound is too long";
        return false;
    }
    sound.channels = info.channels;
    sound.sampleRate = info.samplerate;
    sound.samples.assign(static_cast<size_t>(info.frames * info.channels), 0.0f);
    const sf_count_t read = sf_readf_float(file.get(), sound.samples.data(), info.frames);
    if (read < 0 || sf_error(file.get()) != SF_ERR_NO_ERROR) {
        error = sf_strerror(file.get());
        return false;
    }
    sound.frames = static_cast<int32_t>(read);
    sound.samples.resize(static_cast<size_t>(read * info.channels));
    return true;
}
