/*
 * Writes messages to stderr, each behind a tag for its level and closed by a newline, whatever the
 * level.
 */
#include "platform/sdl/PlatformLog.h"

#include <cstdio>

namespace platform {

void logInfo(const std::string& message) {
    std::fprintf(stderr, "[info] %s\n", message.c_str());
}
void logWarning(const std::string& message) {
    std::fprintf(stderr, "[warning] %s\n", message.c_str());
}
void logError(const std::string& message) {
    std::fprintf(stderr, "[error] %s\n", message.c_str());
}

} // namespace platform
