#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A sound file read into memory as the game loads its sounds: one channel at 44.1 kHz.
struct SoundData {
    std::vector<float> samples; // frames x channels values, channels interleaved
    int32_t channels = 0;
    int32_t frames = 0; // samples per channel
    int32_t sampleRate = 0;

    float lengthSeconds() const {
        return sampleRate > 0 ? static_cast<float>(frames) / static_cast<float>(sampleRate) : 0.0f;
    }
};

// Reads any format libsndfile knows, mixed down to one channel and converted to 44.1 kHz;
// sounds longer than the game reads are refused before they are read. On failure returns
// false and sets error to a one-line reason.
bool readSoundFile(const std::string& path, SoundData& sound, std::string& error);
// The same for a whole file's bytes held in memory (standard input, read to its end).
bool readSoundBytes(const std::string& bytes, SoundData& sound, std::string& error);
