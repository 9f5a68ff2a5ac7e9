// Reads of sound files that never end (a stalled network folder): no frame waits for them,
// the files behind them are still read, and quitting waits for none of them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <sndfile.h>
#include <thread>

#include "engine/AudioFileLoader.h"
#include "engine/TaskPool.h"
#include "support/EngineFixture.h"
#include "support/StalledReads.h"

using namespace engine;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void writeSound(const fs::path& p) {
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(p.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    const std::vector<float> v(4410, 0.25f);
    sf_writef_float(f, v.data(), sf_count_t(v.size()));
    sf_close(f);
}

// Sound files at sounds/ID.wav of the data folder.
std::set<fs::path> sounds(const fs::path& folder, int n) {
    fs::create_directories(folder / "sounds");
    std::set<fs::path> paths;
    for (int i = 0; i < n; ++i) {
        paths.insert(folder / "sounds" / (std::to_string(100001 + i) + ".wav"));
        writeSound(*paths.rbegin());
    }
    return paths;
}

// Polls cond on the wall clock, up to limit.
template <class F> bool within(std::chrono::seconds limit, F cond) {
    const auto end = Clock::now() + limit;
    while (!cond()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

using BlockedReads = EngineFixture;

TEST_F(BlockedReads, FramesStopWaitingAndTheFilesBehindAreStillRead) {
    // More reads that hang than the lane reads at once, then a good file.
    const auto paths = sounds(dataDir.path(), 6);
    StalledReads stalled(paths);
    std::vector<std::shared_ptr<AudioFileLoader::Request>> stuck;
    for (auto& p : paths)
        stuck.push_back(loadWavAsync(p));
    const auto good = dataDir.path() / "sounds" / "100100.wav";
    writeSound(good);
    auto request = loadWavAsync(good);

    // A frame of the stepped clock waits while running() counts a task: the hanging reads
    // stop counting, and the good file is read although every first thread hangs.
    EXPECT_TRUE(within(std::chrono::seconds(20), [] { return TaskPool::running() == 0; }))
        << "frames would wait for reads that never end";
    EXPECT_TRUE(within(std::chrono::seconds(20), [&] { return request->done(); }));
    ASSERT_NE(request->clip(), nullptr) << request->error();
    EXPECT_EQ(request->clip()->samples(), 4410);
    EXPECT_TRUE(std::none_of(stuck.begin(), stuck.end(), [](auto& r) { return r->done(); }));
    TaskPool::waitAll(); // returns: stalled reads are not waited for
}

TEST_F(BlockedReads, QuittingWaitsForNoReadThatHangs) {
    const auto paths = sounds(dataDir.path(), 3);
    StalledReads stalled(paths);
    std::vector<std::shared_ptr<AudioFileLoader::Request>> stuck;
    for (auto& p : paths)
        stuck.push_back(loadWavAsync(p));
    ASSERT_TRUE(within(std::chrono::seconds(20), [&] {
        return std::all_of(stuck.begin(), stuck.end(), [](auto& r) { return r->started(); });
    }));
    // The analyses still end first.
    std::atomic<bool> analysed{false};
    TaskPool::run([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        analysed = true;
    });

    // Should the engine wait after all, the watchdog frees the reads and the test fails
    // instead of hanging.
    std::atomic<bool> quit{false}, watchdogFreed{false};
    std::thread watchdog([&] {
        if (!within(std::chrono::seconds(20), [&] { return quit.load(); })) {
            watchdogFreed = true;
            stalled.release();
        }
    });
    engine.reset();
    quit = true;
    watchdog.join();
    EXPECT_FALSE(watchdogFreed) << "quitting waited for a read that hangs";
    EXPECT_TRUE(analysed);
    EXPECT_TRUE(std::none_of(stuck.begin(), stuck.end(), [](auto& r) { return r->done(); }));
}
