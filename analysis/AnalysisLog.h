#pragma once
#include <functional>
#include <string>

// Debug messages of the analysis (failures it catches and recovers from). They go to the
// application log at debug level unless a sink is installed (tests capture them so).
namespace analysis {
using DebugSink = std::function<void(const std::string&)>;

// Installs a sink (an empty function restores the application log). May be called from any thread.
void setDebugSink(DebugSink sink);
void debugLog(const std::string& message);
} // namespace analysis
