#pragma once
#include <string>

namespace platform {

// Messages of the window and device layer, written to the game's application log.
void logInfo(const std::string& message);
void logWarning(const std::string& message);
void logError(const std::string& message);

} // namespace platform
