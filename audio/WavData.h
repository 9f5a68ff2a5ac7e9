#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Plain-sample building blocks of the WAV writer and the silence trimming: no clips, no files.
namespace wav {

// Threshold above which a sample counts as sound when trimming (an equal value is silence).
inline constexpr float kSilenceThreshold = 0.0255f;
inline constexpr int kHeaderSize = 44;

// One value per sample frame: the mean of the frame's channels, summed in single precision
// in interleaved order. One channel (or fewer) is returned as it is.
std::vector<float> mixDown(std::vector<float> interleaved, int channels);

// Cuts the quiet start and end off a one-channel sequence, keeping hz * 0.1 samples of margin
// on each side. The last value always goes, even when no trailing silence is cut.
std::vector<float> trimSamples(std::vector<float> mono, float threshold, int hz);

// The 44 header bytes of a 16-bit PCM file. The RIFF chunk size comes from the real length
// of the file; the data size from the clip's own frame and channel counts.
std::vector<uint8_t> header(int channels, int frequency, int samples, uint64_t fileLength);

// 16-bit little-endian samples: v * 32767 truncated toward zero, after clamping to [-1, 1]
// (NaN is written as 0), so a stray value never wraps round to the opposite sign.
std::vector<uint8_t> convert(const float* values, size_t count);
int16_t toPcm16(float v);

// A file name is a sound's identifier in decimal, optionally ending in ".wav" (any case).
bool isDigitsName(const std::string& filename);
// Appends ".wav" unless the name already ends in it, compared in small letters.
std::string withWavExtension(const std::string& filename);

} // namespace wav
