#pragma once
#include <functional>
#include <string>

// Debug messages of the analysis (failures it catches and recovers from). They go to
// stderr until a sink is installed; the game installs one that forwards to its log.
namespace analysis {
using DebugSink = std::function<void(const std::string&)>;

// Installs a sink (an empty function restores stderr). May be called from any thread.
void setDebugSink(DebugSink sink);
void debugLog(const std::string& message);
} // namespace analysis
