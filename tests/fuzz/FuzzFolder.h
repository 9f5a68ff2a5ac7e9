#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Scratch space of a fuzz target: one folder per process in shared memory (or the temporary
// folder), removed when the process ends.
namespace fuzz {

const std::filesystem::path& scratchFolder();
// Removes everything inside `dir` (the folder stays, created if missing).
void emptyFolder(const std::filesystem::path& dir);
void writeBytes(const std::filesystem::path& file, const uint8_t* data, size_t size);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);
// A one-channel 16-bit WAV file as the game writes its sounds.
void writeSoundFile(const std::filesystem::path& file, const std::vector<float>& samples,
                    int hz = 44100);
// A short loud chirp, loud enough that trimming keeps most of it.
std::vector<float> chirp(float seconds, int hz = 44100);

// Stops the process (and so the fuzzer, which keeps the input) with a message.
[[noreturn]] void fail(const std::string& why);

} // namespace fuzz
