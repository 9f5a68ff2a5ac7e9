// Start-up of the whole game: from an empty process to the main page on screen with its
// music, on a first run (documents written) and on a later run (documents read), and the
// time until every built-in sound is synthesised by the menu's preloading.
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "menu/MainMenuManager.h"
#include "scene/Catalogs.h"
#include "scene/GameScene.h"

namespace {

namespace fs = std::filesystem;

fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("soundalike-bench-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Engine, scene and the start-up frame; true once the main page shows.
bool startGame(std::unique_ptr<engine::Engine>& e) {
    e = std::make_unique<engine::Engine>(engine::Engine::Options{false, true});
    auto* m = buildGameScene(*e).menu;
    e->frame(1.0f / 60.0f);
    return m && m->mainMenuUI->activeInHierarchy() && m->music->audioSourceBackground->isPlaying();
}

void resetMenuState() {
    Globals::menuState = Globals::menuTab::main;
    Globals::globalMutex = Globals::globalMutexStart = false;
}

void BM_StartupFirstRun(benchmark::State& state) {
    engine::Log::setConsoleLevel(engine::LogLevel::Error);
    std::unique_ptr<engine::Engine> e;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        engine::Paths::setDataDir(freshDir("first"));
        engine::Paths::setStateDir(engine::Paths::persistentDataPath()); // its log too
        resetMenuState();
        state.ResumeTiming();
        if (!startGame(e)) state.SkipWithError("the main page did not show");
    }
    e.reset();
}
BENCHMARK(BM_StartupFirstRun)->Unit(benchmark::kMillisecond);

void BM_StartupLaterRun(benchmark::State& state) {
    engine::Log::setConsoleLevel(engine::LogLevel::Error);
    engine::Paths::setDataDir(freshDir("later"));
    engine::Paths::setStateDir(engine::Paths::persistentDataPath()); // its log too
    std::unique_ptr<engine::Engine> e;
    resetMenuState();
    startGame(e); // the first run writes the documents
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        resetMenuState();
        state.ResumeTiming();
        if (!startGame(e)) state.SkipWithError("the main page did not show");
    }
    e.reset();
}
BENCHMARK(BM_StartupLaterRun)->Unit(benchmark::kMillisecond);

// Start-up plus the frames of the preloading, until every built-in clip is ready.
void BM_StartupUntilSoundsPreloaded(benchmark::State& state) {
    engine::Log::setConsoleLevel(engine::LogLevel::Error);
    std::unique_ptr<engine::Engine> e;
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.reset();
        engine::Paths::setDataDir(freshDir("preload"));
        engine::Paths::setStateDir(engine::Paths::persistentDataPath()); // its log too
        resetMenuState();
        state.ResumeTiming();
        startGame(e);
        int n = 0;
        while (!catalogs::builtInSoundsReady() && n < 10000) {
            e->frame(1.0f / 60.0f);
            ++n;
        }
        frames = n;
    }
    state.counters["frames"] = frames;
    e.reset();
}
BENCHMARK(BM_StartupUntilSoundsPreloaded)->Unit(benchmark::kMillisecond);

} // namespace
