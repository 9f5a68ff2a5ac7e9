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
#include "audio/AudioRecorder.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/TaskPool.h"
#include "round/MainGameLoop.h"
#include "state/Globals.h"
#include "state/player.h"

namespace {

constexpr auto kRelease = std::memory_order_release;
constexpr auto kAcquire = std::memory_order_acquire;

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

ClipSamples ClipSamples::of(const engine::AudioClip* clip) {
    ClipSamples s;
    if (!clip) return s;
    s.channels = clip->channels();
    s.frames = clip->samples();
    s.length = clip->length();
    s.interleaved.resize(static_cast<size_t>(s.frames) * static_cast<size_t>(s.channels));
    if (!clip->getData(s.interleaved, 0)) s.interleaved.clear();
    return s;
}

namespace scoring {

namespace {
void failIfAsked(FailingTask task) {
    if (failTasksForTest.load() & task) throw std::runtime_error("injected failure");
}
} // namespace

void runOriginalAnalysis(OriginalAnalysisJob& job) {
    try {
        failIfAsked(kFailOriginal);
        std::vector<Amplitudes> amps;
        FFTAudio fft;
        Spectrogram spectrogram =
            fft.GetFullSpectrumThreadedTask(job.input.interleaved, job.input.channels,
                                            job.input.frames, job.input.length, true, amps);
        // Loud frames are paired first; frames of equal loudness stay in frame order.
        sortLoudestFirst(amps);
        job.spectrum = std::make_shared<const Spectrogram>(std::move(spectrogram));
        job.amplitudes = std::make_shared<std::vector<Amplitudes>>(std::move(amps));
    } catch (...) {
        engine::Log::error("Analysing the sound failed: " + describe(std::current_exception()));
        job.spectrum = std::make_shared<const Spectrogram>();
        job.amplitudes = std::make_shared<std::vector<Amplitudes>>();
    }
    job.done.store(true, kRelease);
}

void runTurnAnalysis(TurnAnalysisJob& job) {
    try {
        failIfAsked(kFailTurn);
        job.spectrum = std::make_shared<const Spectrogram>(MainGameLoop::CalculateFFTTask(
            job.input.interleaved, job.input.channels, job.input.frames, job.input.length, false));
    } catch (...) {
        engine::Log::error("Analysing a recording failed: " + describe(std::current_exception()));
        job.spectrum = std::make_shared<const Spectrogram>();
    }
    job.done.store(true, kRelease);
}

void runComparison(ComparisonJob& job) {
    while (holdComparisonsForTest.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    try {
        failIfAsked(kFailComparison);
        CompareScript compare(job.amplitudes);
        job.score = compare.compareSounds(*job.original, *job.mimic, job.matched);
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

Spectrogram MainGameLoop::CalculateFFTTask(const std::vector<float>& multiChannelSamples,
                                           int32_t numChannels, int32_t numTotalSamples,
                                           float clipLength, bool original) {
    FFTAudio fft;
    return fft.GetFullSpectrumThreadedTask(multiChannelSamples, numChannels, numTotalSamples,
                                           clipLength, original);
}

void MainGameLoop::getOrigSpectrumData() {
    auto job = std::make_shared<OriginalAnalysisJob>();
    job->generation = roundGeneration.load();
    auto* sound = audioManager1 ? audioManager1->soundRecorded.get() : nullptr;
    // A built-in sound is made the first time it is needed; it may not be yet.
    if (sound && !sound->isReady()) sound->loadAudioData();
    job->input = ClipSamples::of(sound);
    // A new list: a comparison of an abandoned round may still be reading the old one.
    Globals::originalAmpList = std::make_shared<std::vector<Amplitudes>>();
    Globals::isFinishedOriginalTask.store(false, kRelease);
    originalJob = job;
    Globals::originalSoundTask =
        engine::TaskPool::run([job] { scoring::runOriginalAnalysis(*job); });
    startRoundSequence(originalAnalysisHandOver(job));
}

engine::Sequence MainGameLoop::originalAnalysisHandOver(std::shared_ptr<OriginalAnalysisJob> job) {
    auto analysed = engine::waitUntil([job] { return job->done.load(kAcquire); });
    co_await analysed;
    // Only the newest analysis of this round is handed over.
    if (job->generation != roundGeneration.load() || job != originalJob) co_return;
    if (audioManager1) audioManager1->ultraData = job->spectrum;
    Globals::originalSoundSpectrumData = job->spectrum;
    Globals::originalAmpList = job->amplitudes;
    Globals::isFinishedOriginalTask.store(true, kRelease);
}

void MainGameLoop::getScore() {
    const int32_t i = playerIndex;
    Globals::playerIndex = i;
    if (i < 0 || static_cast<size_t>(i) >= Globals::playerList.size()) {
        engine::Log::error("getScore - playerIndex out of bounds = " + std::to_string(i));
        return;
    }
    player& p = *Globals::playerList[i];
    const bool hasSlot = static_cast<size_t>(i) < records.size() && records[i];
    p.curAudioRecord = hasSlot ? records[i] : engine::Ref<AudioRecorder>();
    p.isFinished.store(false, kRelease);
    if (!hasSlot || !records[i]->soundRecorded) return;

    const auto& recording = *records[i]->soundRecorded;
    std::vector<float> values(static_cast<size_t>(recording.samples()) *
                              static_cast<size_t>(recording.channels()));
    if (!recording.getData(values, 0)) values.clear();
    std::shared_ptr<engine::AudioClip> clip;
    if (!values.empty()) {
        // Several channels become one channel of interleaved values.
        clip =
            engine::AudioClip::create("sample", static_cast<int>(values.size()), 1, 44100, false);
        clip->setData(values.data(), values.size(), 0);
    } else {
        engine::Log::error("GetScore with RecordedClip less than 0");
        clip = Globals::emptySound;
    }
    startRoundSequence(getScoreTask(i, audioManager1, clip));
}

engine::Sequence MainGameLoop::getScoreTask(int32_t curPlayer,
                                            engine::Ref<AudioRecorder> audioManagerOrig,
                                            std::shared_ptr<engine::AudioClip> clip) {
    const uint64_t generation = roundGeneration.load();
    const std::shared_ptr<player> p = Globals::playerList.at(curPlayer);

    auto analysis = std::make_shared<TurnAnalysisJob>();
    analysis->input = ClipSamples::of(clip.get());
    p->isFinished.store(false, kRelease);
    p->isFinishedTaskFFT.store(false, kRelease);
    p->taskFFT = engine::TaskPool::run([analysis] { scoring::runTurnAnalysis(*analysis); });

    // The sound's own spectrogram is taken only once its analysis is done, so a turn that
    // ends early is still compared with this sound.
    auto originalReady =
        engine::waitUntil([] { return Globals::isFinishedOriginalTask.load(kAcquire); });
    co_await originalReady;
    auto comparison = std::make_shared<ComparisonJob>();
    comparison->original =
        audioManagerOrig ? audioManagerOrig->ultraData : Globals::originalSoundSpectrumData;
    if (!comparison->original) comparison->original = std::make_shared<const Spectrogram>();
    comparison->amplitudes = Globals::originalAmpList;
    comparison->matched.assign(comparison->original->frames(), MatchedData{});

    auto analysed = engine::waitUntil([analysis] { return analysis->done.load(kAcquire); });
    co_await analysed;
    p->spectrumData = analysis->spectrum;
    p->isFinishedTaskFFT.store(true, kRelease);
    comparison->mimic = analysis->spectrum;
    p->taskCompare = engine::TaskPool::run([comparison] { scoring::runComparison(*comparison); });

    auto compared = engine::waitUntil([comparison] { return comparison->done.load(kAcquire); });
    co_await compared;
    if (generation != roundGeneration.load()) co_return;
    p->matchedData = std::move(comparison->matched);
    p->curScore = comparison->score;
    p->totalScore += comparison->score;
    p->isFinished.store(true, kRelease);
}
