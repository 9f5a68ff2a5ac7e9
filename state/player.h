#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/TaskPool.h"
#include "state/MatchedData.h"
#include "state/Spectrogram.h"

class AudioRecorder;

// One player of the game. Shared with the scoring tasks: they write the results and then set
// the completion flags with release; the main thread reads a flag with acquire before it reads
// what the flag guards.
class player {
  public:
    player() = default;
    player(const player&) = delete;
    player& operator=(const player&) = delete;

    std::string playerName;
    engine::Ref<AudioRecorder> curAudioRecord; // the slot holding this turn's recording
    float curScore = 0;
    float totalScore = 0;
    std::atomic<bool> isFinished{false};        // the current sound's score is computed
    std::atomic<bool> isFinishedTaskFFT{false}; // the recording's spectrogram is computed
    engine::TaskHandle taskFFT;
    engine::TaskHandle taskCompare;
    std::vector<MatchedData> matchedData;
    std::shared_ptr<const Spectrogram> spectrumData;
    int32_t playerIndex = 0;
};
