// The round's side of the turn scoring: it starts the pool tasks of a turn, waits for them
// in sequences of the round and hands their results over on the main thread.
#include <memory>
#include <string>
#include <vector>

#include "analysis/FFTAudio.h"
#include "analysis/TurnScoring.h"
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
} // namespace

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
    job->accuracy = Globals::accuracy;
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
    analysis->accuracy = Globals::accuracy;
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
    comparison->difficulty = Globals::difficulty;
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
