#pragma once
#include <filesystem>
#include <vector>

#include <sndfile.h>

// Writes interleaved samples as a sound file of the given libsndfile format (a test fails
// when the file cannot be made).
void writeSoundFile(const std::filesystem::path& path, const std::vector<float>& interleaved,
                    int channels = 1, int rate = 44100,
                    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16);
