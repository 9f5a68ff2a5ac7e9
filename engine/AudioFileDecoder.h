#pragma once
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Every decoded sound comes out at the rate the game analyses and records at.
inline constexpr int kDecodedSampleRate = 44100;
// A sound of the game lasts seconds, a recording at most ten: anything longer than this is
// not one of ours and is refused before it is read (5 minutes is 53 MB of decoded samples).
inline constexpr double kMaxSoundSeconds = 300.0;
// Rates a file may have; the resampler converts between any two of them.
inline constexpr int kMinSourceRate = 1000;
inline constexpr int kMaxSourceRate = 768000;

// Reads an opened file in blocks and returns one channel at kDecodedSampleRate: the channels
// of each frame are averaged as they are read (so memory follows the output, not the file's
// channel count), every value is made finite and kept within [-1, 1] as the WAV writer does,
// and any other rate is resampled. False with a one-line reason when the file is refused
// or cannot be read; mono is then left empty.
bool decodeToMono(SNDFILE* file, const SF_INFO& info, std::vector<float>& mono, std::string& error);

// Opens the file at path and decodes it as above. Only a regular file is read: a pipe, a
// device or a folder in its place is refused without waiting. Safe on several threads at once:
// each failure says why this file failed.
bool decodeFileToMono(const std::filesystem::path& path, std::vector<float>& mono,
                      std::string& error);

// The value a decoded sample is stored as: NaN becomes 0, the rest is clamped to [-1, 1].
float finiteSample(float v);

} // namespace engine
