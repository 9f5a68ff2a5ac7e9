#include "analysis/AnalysisLog.h"

#include "engine/Log.h"

#include <mutex>

namespace analysis {
namespace {
struct Sink {
    std::mutex mutex;
    DebugSink to;
};
// Never destroyed: an analysis still running on a worker while the process exits may log.
Sink& sink() {
    static auto* s = new Sink;
    return *s;
}
} // namespace

void setDebugSink(DebugSink s) {
    std::lock_guard lock(sink().mutex);
    sink().to = std::move(s);
}

void debugLog(const std::string& message) {
    std::lock_guard lock(sink().mutex);
    if (sink().to)
        sink().to(message);
    else
        engine::Log::debug(message);
}
} // namespace analysis
