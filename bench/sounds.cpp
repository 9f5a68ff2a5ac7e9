// Start-up cost of the built-in sounds: everything the scene plays is synthesised when the
// game starts, so this is time the player waits.
#include <benchmark/benchmark.h>

#include <string>

#include "scene/sounds/CatalogSounds.h"
#include "scene/sounds/MenuSounds.h"
#include "scene/sounds/SceneSounds.h"

namespace {

// What start-up does: every clip, several generators at a time.
void BM_SceneSoundsAtStartUp(benchmark::State& state) {
    for (auto _ : state) {
        auto scene = sounds::synthesizeSceneSounds();
        benchmark::DoNotOptimize(scene.music.data());
    }
}
BENCHMARK(BM_SceneSoundsAtStartUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same work on one core: the cost on a single-core device.
void BM_SceneSoundsOneByOne(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto* table : {&sounds::defaultCatalogSounds(), &sounds::secretCatalogSounds()})
            for (const auto& s : *table)
                benchmark::DoNotOptimize(s.generate().data());
        benchmark::DoNotOptimize(sounds::newSoundChime().data());
        benchmark::DoNotOptimize(sounds::emptySound().data());
        benchmark::DoNotOptimize(sounds::backgroundMusic().data());
    }
}
BENCHMARK(BM_SceneSoundsOneByOne)->Unit(benchmark::kMillisecond);

// The longest single job, which bounds the parallel figure.
void BM_BackgroundMusic(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(sounds::backgroundMusic().data());
}
BENCHMARK(BM_BackgroundMusic)->Unit(benchmark::kMillisecond);

// Each catalog sound on its own: the longest of these is the worst pause a sound made on
// demand can cause.
const bool kEachSoundRegistered = [] {
    for (const auto* table : {&sounds::defaultCatalogSounds(), &sounds::secretCatalogSounds()})
        for (const auto& sound : *table)
            benchmark::RegisterBenchmark(("BM_Sound/" + std::string(sound.name)).c_str(),
                                         [generate = sound.generate](benchmark::State& state) {
                                             for (auto _ : state)
                                                 benchmark::DoNotOptimize(generate().data());
                                         })
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
