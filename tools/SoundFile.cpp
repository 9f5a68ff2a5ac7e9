/*
 * Turns a sound, named by path or held as bytes, into mono samples at the engine's decoded rate.
 * Both readers reset the result, have the engine decode into its samples, then derive the other
 * fields, so a failed read leaves those at zero. In-memory bytes reach libsndfile through
 * callbacks that share one cursor.
 */
#include "tools/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/AudioFileDecoder.h"

namespace {

// Call only after decoding: with one channel, the frame count is simply the sample count.
void fill(SoundData& sound) {
    sound.channels = 1;
    sound.sampleRate = engine::kDecodedSampleRate;
    sound.frames = static_cast<int32_t>(sound.samples.size());
}

// libsndfile reads the bytes through these, as it would a file.
struct Memory {
    const std::string& bytes;
    sf_count_t at = 0;
};

sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<Memory*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto& m = *static_cast<Memory*>(user);
    const auto size = static_cast<sf_count_t>(m.bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? m.at : whence == SEEK_END ? size : 0;
    // The cursor stays within 0 to size: in 100 bytes, SEEK_END with -10 gives 90, with +10 gives
    // 100.
    m.at = std::clamp<sf_count_t>(base + offset, 0, size);
    return m.at;
}

sf_count_t memoryRead(void* to, sf_count_t count, void* user) {
    auto& m = *static_cast<Memory*>(user);
    // Reads stop at the end: at 90 of 100 bytes, a request for 64 copies 10, and the next returns
    // 0.
    const sf_count_t n =
        std::clamp<sf_count_t>(static_cast<sf_count_t>(m.bytes.size()) - m.at, 0, count);
    std::memcpy(to, m.bytes.data() + m.at, static_cast<std::size_t>(n));
    m.at += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<Memory*>(user)->at;
}

} // namespace

bool readSoundFile(const std::string& path, SoundData& sound, std::string& error) {
    sound = SoundData{};
    if (!engine::decodeFileToMono(path, sound.samples, error)) return false;
    fill(sound);
    return true;
}

bool readSoundBytes(const std::string& bytes, SoundData& sound, std::string& error) {
    sound = SoundData{};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    // Declared before the handle so that it is destroyed after sf_close; libsndfile keeps this
    // pointer while the handle is open.
    Memory memory{bytes};
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(
        sf_open_virtual(&io, SFM_READ, &info, &memory), sf_close);
    if (!file) {
        // The error text of this open alone: libsndfile keeps none for a handle it refused.
        error = bytes.empty() ? "standard input is empty" : "not a sound libsndfile can read";
        return false;
    }
    if (!engine::decodeToMono(file.get(), info, sound.samples, error)) return false;
    fill(sound);
    return true;
}
