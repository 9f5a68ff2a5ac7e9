#include "analysis/AnalysisLog.h"

#include "engine/Log.h"

#include <mutex>

namespace analysis {
namespace {
std::mutex sinkMutex;
DebugSink& sink() {
    static DebugSink s;
    return s;
}
} // namespace

void setDebugSink(DebugSink s) {
    std::lock_guard lock(sinkMutex);
    sink() = std::move(s);
}

void debugLog(const std::string& message) {
    std::lock_guard lock(sinkMutex);
    if (sink())
        sink()(message);
    else
        engine::Log::debug(message);
}
} // namespace analysis
