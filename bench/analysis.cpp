// Spectrogram extraction and full comparison on sounds of game length (44.1 kHz).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "analysis/CompareScript.h"
#include "analysis/FFTAudio.h"
#include "state/Globals.h"

namespace {

constexpr int kRate = 44100;

// A warbling whistle with some noise, so that frames differ from each other.
std::vector<float> sound(double seconds, double baseHz) {
    std::vector<float> s(static_cast<size_t>(seconds * kRate));
    uint32_t noise = 12345;
    double phase = 0.0;
    for (size_t n = 0; n < s.size(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // The frequency swings 300 Hz either side of baseHz. Adding up the phase step by step
        // keeps the wave continuous while the frequency changes.
        phase += 2.0 * std::numbers::pi * (baseHz + 300.0 * std::sin(2.0 * t)) / kRate;
        // Unsigned arithmetic wraps by definition, and the fixed start value gives the same noise
        // on every run, so timings compare like with like.
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 lie in [0, 1), so the noise stays within 0.025 of
        // zero, beside a tone of amplitude 0.5.
        s[n] = 0.5f * static_cast<float>(std::sin(phase)) +
               0.05f * (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f);
    }
    return s;
}

// The benchmark argument is cast straight to Globals::Accuracy, so the arguments registered below
// must be values of that enumeration. The samples are made before the loop and are not timed.
void Extraction(benchmark::State& state) {
    Globals::accuracy = static_cast<Globals::Accuracy>(state.range(0));
    const std::vector<float> samples = sound(10.0, 600.0);
    size_t frames = 0;
    for (auto _ : state) {
        std::vector<Amplitudes> amps;
        const Spectrogram s = FFTAudio().GetFullSpectrumThreadedTask(
            samples, 1, static_cast<int32_t>(samples.size()), 10.0f, true, amps);
        frames = s.frames();
        // Makes the result count as used, so that the compiler cannot drop the extraction.
        benchmark::DoNotOptimize(s.values().data());
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.SetLabel(Globals::nameOf(Globals::accuracy));
}
BENCHMARK(Extraction)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Original of range(0) seconds and mimic of range(1) seconds, analysed at Detailed.
struct Pair {
    std::shared_ptr<std::vector<Amplitudes>> amps = std::make_shared<std::vector<Amplitudes>>();
    Spectrogram original, mimic;

    // Sets both globals itself, because Extraction leaves Globals::accuracy at whichever setting
    // it ran last. The loudness list is filled by the original's extraction only, and is sorted
    // before any comparison uses it.
    explicit Pair(const benchmark::State& state) {
        Globals::accuracy = Globals::Accuracy::Detailed;
        Globals::difficulty = Globals::Difficulty::Easy;
        const std::vector<float> a = sound(static_cast<double>(state.range(0)), 600.0);
        const std::vector<float> b = sound(static_cast<double>(state.range(1)), 640.0);
        original = FFTAudio().GetFullSpectrumThreadedTask(a, 1, static_cast<int32_t>(a.size()),
                                                          0.0f, true, *amps);
        sortLoudestFirst(*amps);
        mimic = FFTAudio().GetFullSpectrumThreadedTask(b, 1, static_cast<int32_t>(b.size()), 0.0f,
                                                       false);
    }
};

void CompareSounds(benchmark::State& state) {
    const Pair p(state);
    const Spectrogram &original = p.original, &mimic = p.mimic;
    const auto& amps = p.amps;
    // One record per frame of the original, allocated once and reused by all iterations, so its
    // allocation stays out of the timing.
    std::vector<MatchedData> records(original.frames());
    float score = 0.0f;
    for (auto _ : state) {
        // A fresh CompareScript for each iteration keeps its state from carrying over; the
        // loudness list is shared between them.
        score = CompareScript(amps).compareSounds(original, mimic, records);
        benchmark::DoNotOptimize(score);
    }
    state.counters["rows"] = static_cast<double>(original.frames());
    state.counters["cols"] = static_cast<double>(mimic.frames());
    state.counters["score"] = score;
}
BENCHMARK(CompareSounds)->Args({10, 10})->Args({3, 10})->Unit(benchmark::kMillisecond);

// The two halves of a comparison on their own: the distance matrix, and the matching on it.
void DistanceMatrixOnly(benchmark::State& state) {
    // Both extractions happen here, ahead of the loop, so that only the matrix is timed.
    const Pair p(state);
    for (auto _ : state) {
        const DistanceMatrix m = CompareScript::compareDistanceMatrix(p.original, p.mimic);
        benchmark::DoNotOptimize(m(0, 0));
    }
}
BENCHMARK(DistanceMatrixOnly)->Args({10, 10})->Unit(benchmark::kMillisecond);

void MatchingOnly(benchmark::State& state) {
    const Pair p(state);
    // The matrix is computed once outside the loop, which leaves the matching alone in the
    // measured time.
    const DistanceMatrix m = CompareScript::compareDistanceMatrix(p.original, p.mimic);
    std::vector<MatchedData> records(p.original.frames());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            CompareScript(p.amps).calculateScoreFromDistanceMatrixV2(m, nullptr, nullptr, records));
}
BENCHMARK(MatchingOnly)->Args({10, 10})->Args({3, 10})->Unit(benchmark::kMillisecond);

} // namespace
