#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/Amplitudes.h"
#include "state/Globals.h"
#include "state/MatchedData.h"
#include "state/Spectrogram.h"

namespace engine {
class AudioClip;
}

// What a worker task needs of a clip, copied on the main thread before the task starts: no
// task ever touches an audio clip.
struct ClipSamples {
    std::vector<float> interleaved;
    int32_t channels = 1;
    int32_t frames = 0;
    float length = 0;

    static ClipSamples of(const engine::AudioClip* clip);
};

// Each job belongs to the task that fills it and to the round sequence that waits for it.
// The task reads only its job: the settings it works with are copied into the job on the main
// thread when the task is started, so the settings page may change them meanwhile. It writes
// only into its job and sets `done` with release, last; the sequence reads `done` with acquire
// and then hands the results over on the main thread, unless its round has been left in the
// meantime.

struct OriginalAnalysisJob {
    uint64_t generation = 0;
    Globals::Accuracy accuracy = Globals::Accuracy::Standard;
    ClipSamples input;
    std::shared_ptr<const Spectrogram> spectrum;
    std::shared_ptr<std::vector<Amplitudes>> amplitudes; // loudest first
    std::atomic<bool> done{false};
};

struct TurnAnalysisJob {
    Globals::Accuracy accuracy = Globals::Accuracy::Standard;
    ClipSamples input;
    std::shared_ptr<const Spectrogram> spectrum;
    std::atomic<bool> done{false};
};

struct ComparisonJob {
    Globals::Difficulty difficulty = Globals::Difficulty::Easy;
    std::shared_ptr<const Spectrogram> original;
    std::shared_ptr<const Spectrogram> mimic;
    std::shared_ptr<const std::vector<Amplitudes>> amplitudes;
    std::vector<MatchedData> matched;
    float score = 0;
    std::atomic<bool> done{false};
};

namespace scoring {
// The task bodies. They never throw: a failure is logged and the job still completes (a
// failed comparison scores 0).
void runOriginalAnalysis(OriginalAnalysisJob& job);
void runTurnAnalysis(TurnAnalysisJob& job);
void runComparison(ComparisonJob& job);

// Tests set these bits to make the next tasks of a kind fail.
enum FailingTask : unsigned { kFailOriginal = 1, kFailTurn = 2, kFailComparison = 4 };
inline std::atomic<unsigned> failTasksForTest{0};
// Tests set this to hold comparisons back before they read anything, so that they end late.
// Read relaxed: the hold orders nothing, so the race checker still sees every real hand-off.
inline std::atomic<bool> holdComparisonsForTest{false};
} // namespace scoring
