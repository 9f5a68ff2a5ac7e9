#pragma once
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "state/Amplitudes.h"
#include "state/Globals.h"
#include "state/Spectrogram.h"

namespace fixtures {

// Restores the analysis settings of the shared state after a test changes them.
struct SharedStateGuard {
    Globals::Accuracy accuracy = Globals::accuracy;
    Globals::Difficulty difficulty = Globals::difficulty;
    std::shared_ptr<std::vector<Amplitudes>> amps = Globals::originalAmpList;
    ~SharedStateGuard() {
        Globals::accuracy = accuracy;
        Globals::difficulty = difficulty;
        Globals::originalAmpList = amps;
    }
};

inline std::vector<float> tone(double cyclesPerSample, size_t count, float level = 0.5f) {
    std::vector<float> s(count);
    for (size_t n = 0; n < count; ++n)
        s[n] = level * static_cast<float>(std::sin(2.0 * std::numbers::pi * cyclesPerSample * n));
    return s;
}

// A spectrogram whose frame f is all zeros when bin[f] < 0, else 1 at bin[f]: distinct
// one-hot frames lie 2 apart, a one-hot and a silent frame 1 apart.
inline Spectrogram oneHot(const std::vector<int>& bin, size_t bins = 256) {
    Spectrogram s(bin.size(), bins);
    for (size_t f = 0; f < bin.size(); ++f)
        if (bin[f] >= 0) s.frame(f)[bin[f]] = 1.0;
    return s;
}

// Frames 0..n-1 with distinct one-hot frames.
inline std::vector<int> distinctFrames(int n, int first = 0) {
    std::vector<int> bins(n);
    for (int i = 0; i < n; ++i)
        bins[i] = (first + i) % 256;
    return bins;
}

// Loudness records for amps[i] of frame i, loudest first.
inline std::shared_ptr<std::vector<Amplitudes>> loudness(const std::vector<double>& amps) {
    auto list = std::make_shared<std::vector<Amplitudes>>();
    for (size_t i = 0; i < amps.size(); ++i)
        list->push_back({amps[i], static_cast<int32_t>(i)});
    sortLoudestFirst(*list);
    return list;
}

inline std::shared_ptr<std::vector<Amplitudes>> equalLoudness(size_t frames) {
    return loudness(std::vector<double>(frames, 1.0));
}

} // namespace fixtures
