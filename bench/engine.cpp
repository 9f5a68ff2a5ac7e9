// Cost of the engine's own work per frame and of its background services.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sndfile.h>
#include <vector>

#include "engine/AudioFileLoader.h"
#include "engine/Engine.h"
#include "engine/Paths.h"
#include "engine/TaskPool.h"
#include "engine/Ui.h"

namespace {

// Each callback is a single addition, so a row's Spin costs little beyond the engine's own calls
// in the per-frame and fixed-step passes.
struct Spin : engine::ComponentBase<Spin> {
    float angle = 0;
    void update() override { angle += 0.01f; }
    void fixedUpdate() override { angle -= 0.001f; }
};

// Never finishes by itself. With frames of 1/60 s, a wait of 0.05 s spans about three frames, so
// each row resizes its text in roughly every third frame and only waits in the others. The text is
// held by reference across the waits and must outlive the sequence.
engine::Sequence pulse(engine::Text& t) {
    for (;;) {
        co_await engine::waitSeconds(0.05);
        t.fontSize = t.fontSize > 20 ? 18.f : 24.f;
    }
}

struct Pulser : engine::ComponentBase<Pulser> {
    // The lookup is dereferenced unchecked, so the object needs its Text before this runs;
    // BM_Frame adds it ahead of the Pulser.
    void start() override { startSequence(pulse(*gameObject().getComponent<engine::Text>())); }
};

// A scene of pages x rows, each row with a label, a button and a running sequence.
void BM_Frame(benchmark::State& state) {
    engine::Log::setConsoleEnabled(false);
    engine::Engine eng(engine::Engine::Options{false, true});
    const int rows = int(state.range(0));
    for (int p = 0; p < 10; ++p) {
        auto page = engine::GameObject::create("page" + std::to_string(p));
        // Ten pages share the rows by integer division: 100 gives 10 a page, 1000 gives 100. A
        // count that is no multiple of ten would lose its remainder.
        for (int r = 0; r < rows / 10; ++r) {
            auto row = engine::GameObject::create("row", page.get());
            row->addComponent<engine::Text>().text = "row";
            row->addComponent<engine::Button>().operation = "press";
            row->addComponent<Spin>();
            row->addComponent<Pulser>();
        }
    }
    for (auto _ : state)
        eng.frame(1.f / 60);
    state.SetLabel(std::to_string(rows) + " rows");
    engine::Log::setConsoleEnabled(true);
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Decoding 1000 one-second mono WAV files through the loader, all requests at once.
void BM_LoadThousandWavs(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "soundalike-bench-wavs";
    std::filesystem::create_directories(dir);
    std::vector<float> tone(44100, 0.25f);
    const int files = 1000;
    // Written before the timed loop, so encoding stays out of the figure.
    for (int i = 0; i < files; ++i) {
        SF_INFO info{};
        info.channels = 1;
        info.samplerate = 44100;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        auto path = dir / (std::to_string(100001 + i) + ".wav");
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        sf_writef_float(f, tone.data(), sf_count_t(tone.size()));
        sf_close(f);
    }
    for (auto _ : state) {
        std::vector<std::shared_ptr<engine::AudioFileLoader::Request>> reqs;
        for (int i = 0; i < files; ++i)
            reqs.push_back(engine::loadWavAsync(dir / (std::to_string(100001 + i) + ".wav")));
        // The results are counted only after this wait, when the requests queued above have been
        // worked off.
        engine::TaskPool::waitAll();
        int ok = 0;
        for (auto& r : reqs)
            ok += r->clip() != nullptr;
        if (ok != files) state.SkipWithError("a file failed to load");
    }
    std::filesystem::remove_all(dir);
}
// Three fixed passes, 3000 decodes in all, instead of a count chosen from the measured time.
BENCHMARK(BM_LoadThousandWavs)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
