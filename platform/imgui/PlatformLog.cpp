/*
 * Forwards each message unchanged to engine::Log at the matching level, so callers need not
 * include the engine's header.
 */
#include "platform/imgui/PlatformLog.h"

#include "engine/Log.h"

namespace platform {

void logInfo(const std::string& message) {
    engine::Log::info(message);
}
void logWarning(const std::string& message) {
    engine::Log::warning(message);
}
void logError(const std::string& message) {
    engine::Log::error(message);
}

} // namespace platform
