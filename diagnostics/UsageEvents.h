#pragma once
#include <string>

#include "engine/Analytics.h"

// The usage events the game sends. Each is a bare name; nothing waits on the result.
namespace usage {
inline constexpr const char* start = "start";
inline constexpr const char* merge = "merge";
inline constexpr const char* add = "add";
inline constexpr const char* restore = "restore";
inline constexpr const char* startgame = "startgame";
inline constexpr const char* startrandom = "startrandom";
inline constexpr const char* startchoose = "startchoose";

inline void send(const std::string& name) {
    engine::Analytics::event(name);
}
} // namespace usage
