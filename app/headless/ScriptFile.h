#pragma once
#include <cstdint>
#include <string>

namespace headless {

// The largest script the runner reads: far more than any hand-written or recorded walk.
constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;

// Reads a whole script. False, with a message naming the file, when it is not a regular
// readable file of at most kMaxScriptBytes, or reading it fails.
bool readScriptFile(const std::string& path, std::string& text, std::string& error);

} // namespace headless
