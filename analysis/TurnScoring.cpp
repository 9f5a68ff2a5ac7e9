// The scoring of every turn, off the main thread: the analysis of the current sound, of each
// player's recording and their comparison run as pool tasks while the round goes on.
#include "analysis/TurnScoring.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/TaskPool.h"
#include "state/Globals.h"

namespace {

// The sequence that waits for a job reads `done` with acquire; paired with this, seeing true
// guarantees that it also sees the results written before the store.
constexpr auto kRelease = std::memory_order_release;

// An exception_ptr cannot be inspected directly, so it is rethrown to recover its type. The second
// handler covers thrown values that do not derive from std::exception.
std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

// A null clip gives the defaults: one channel, no frames and no samples.
ClipSamples ClipSamples::of(const engine::AudioClip* clip) {
    ClipSamples s;
    if (!clip) return s;
    s.channels = clip->channels();
    s.frames = clip->samples();
    s.length = clip->length();
    // One float per frame and channel, so 1000 stereo frames need 2000. Both factors are widened
    // first, which keeps the product out of 32-bit arithmetic.
    s.interleaved.resize(static_cast<size_t>(s.frames) * static_cast<size_t>(s.channels));
    // A failed read drops the samples but keeps the clip's channels, frames and length, so an
    // empty vector does not imply that frames is 0.
    if (!clip->getData(s.interleaved, 0)) s.interleaved.clear();
    return s;
}

namespace scoring {

namespace {
// Called inside each task's try block, so an injected failure takes the same path as a real one.
// The mask is tested bit by bit: 5 fails original analyses and comparisons but not turn analyses.
void failIfAsked(FailingTask task) {
    if (failTasksForTest.load() & task) throw std::runtime_error("injected failure");
}
} // namespace

void runOriginalAnalysis(OriginalAnalysisJob& job) {
    try {
        failIfAsked(kFailOriginal);
        std::vector<Amplitudes> amps;
        FFTAudio fft(job.accuracy);
        Spectrogram spectrogram =
            fft.GetFullSpectrumThreadedTask(job.input.interleaved, job.input.channels,
                                            job.input.frames, job.input.length, true, amps);
        // Loud frames are paired first; frames of equal loudness stay in frame order.
        sortLoudestFirst(amps);
        // The results are stored only after both the analysis and the sort have succeeded.
        job.spectrum = std::make_shared<const Spectrogram>(std::move(spectrogram));
        job.amplitudes = std::make_shared<std::vector<Amplitudes>>(std::move(amps));
    } catch (...) {
        engine::Log::error("Analysing the sound failed: " + describe(std::current_exception()));
        // Both results are replaced together by empty but non-null ones, so a failure at any step
        // leaves no mixed pair, and runComparison can dereference the spectrum.
        job.spectrum = std::make_shared<const Spectrogram>();
        job.amplitudes = std::make_shared<std::vector<Amplitudes>>();
    }
    // Stands after the try block so that success and failure both reach it; otherwise the waiting
    // sequence would never see a failed job end.
    job.done.store(true, kRelease);
}

void runTurnAnalysis(TurnAnalysisJob& job) {
    try {
        failIfAsked(kFailTurn);
        // No loudness list is requested here: the comparison takes only the original's list.
        job.spectrum = std::make_shared<const Spectrogram>(
            FFTAudio(job.accuracy)
                .GetFullSpectrumThreadedTask(job.input.interleaved, job.input.channels,
                                             job.input.frames, job.input.length, false));
    } catch (...) {
        engine::Log::error("Analysing a recording failed: " + describe(std::current_exception()));
        job.spectrum = std::make_shared<const Spectrogram>();
    }
    job.done.store(true, kRelease);
}

// Both spectra must be set before the task starts, since they are dereferenced without a null
// check. A failed analysis satisfies this with an empty spectrogram.
void runComparison(ComparisonJob& job) {
    while (holdComparisonsForTest.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    try {
        failIfAsked(kFailComparison);
        // Never the shared list: a missing one is an empty one.
        auto amplitudes =
            job.amplitudes ? job.amplitudes : std::make_shared<const std::vector<Amplitudes>>();
        CompareScript compare(std::move(amplitudes), job.difficulty);
        job.score = compare.compareSounds(*job.original, *job.mimic, job.matched);
        // NaN and infinity raise no exception, so the handler below would not catch them.
        if (!std::isfinite(job.score)) {
            engine::Log::error("Scoring a turn gave no number; the turn scores 0");
            job.score = 0;
        }
    } catch (...) {
        engine::Log::error("Scoring a turn failed: " + describe(std::current_exception()));
        job.score = 0;
    }
    job.done.store(true, kRelease);
}

} // namespace scoring
