#pragma once
#include <filesystem>
#include <vector>

// Raw float samples as SDL's disk audio driver reads and writes them.
std::vector<float> readRawFloats(const std::filesystem::path& file);
bool writeRawFloats(const std::filesystem::path& file, const std::vector<float>& samples);
// Every `channels`-th sample from `first`: one channel of interleaved audio.
std::vector<float> channel(const std::vector<float>& interleaved, int channels, int first);
// The best normalised cross-correlation (-1..1) of `needle` against any stretch of `haystack`
// of its length: 1 when the needle is played somewhere in it, at any volume.
double bestMatch(const std::vector<float>& haystack, const std::vector<float>& needle);
