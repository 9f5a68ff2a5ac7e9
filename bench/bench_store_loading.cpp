// Start-up with a large user catalog: how long until every stored user sound is attached,
// with the game's frames running at 60 per second meanwhile, and how long the longest of those
// frames takes on the main thread. Prints its figures.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/SaveWav.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/Paths.h"
#include "engine/TaskPool.h"
#include "state/AudioClipFile.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "store/GameState.h"
#include "store/SavedSoundLoader.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kSounds = 1000;
constexpr int kPerCategory = 50;
constexpr float kSeconds = 1.5f; // a typical trimmed imitation

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::shared_ptr<engine::AudioClip> recording(int n) {
    const int frames = static_cast<int>(kSeconds * 44100);
    auto clip = engine::AudioClip::create("rec", frames, 1, 44100);
    std::vector<float> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<size_t>(i)] =
            0.5f * std::sin(2.0f * 3.14159265f * static_cast<float>(200 + n) * i / 44100.0f);
    clip->setData(v, 0);
    return clip;
}

void startOfRun() {
    Globals::Initialize();
    Globals::emptySound = engine::AudioClip::create("EmptySound", 4410, 1, 44100);
    for (int64_t id : {1, 2}) {
        auto entry = std::make_shared<AudioClipFile>();
        entry->uniqueID = id;
        entry->sound = Globals::emptySound;
        entry->referenceCount = 10;
        Globals::audioClipDictionary[id] = entry;
    }
    Globals::defaultAudioClip = Globals::audioClipDictionary[1];
    Globals::defaultEmptyAudioClip = Globals::audioClipDictionary[2];
}

// Asks the kernel to drop the sound files from its page cache, so that the next run reads
// them from the disk as after a reboot (best effort: it needs no privileges).
void evictSounds(const std::filesystem::path& dir) {
    for (const auto& f : std::filesystem::directory_iterator(dir / "sounds")) {
        const int fd = ::open(f.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

struct Figures {
    double startUpMs = 0, untilLoadedMs = 0, longestFrameMs = 0;
    int frames = 0, attached = 0;
};

// One start-up, with frames at 60 per second of real time (the game clock is real time in the
// window, and the loader's time limit per file counts game time).
Figures run() {
    startOfRun();
    Figures f;
    const auto t0 = Clock::now();
    const auto catalog = GameState().InitiatlizeGameSettings();
    f.startUpMs = ms(Clock::now() - t0);
    auto nextFrame = Clock::now();
    while (SavedSoundLoader::loading()) {
        const auto before = Clock::now();
        engine::Engine::get().frame(1.0f / 60.0f);
        f.longestFrameMs = std::max(f.longestFrameMs, ms(Clock::now() - before));
        ++f.frames;
        nextFrame += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(nextFrame);
    }
    f.untilLoadedMs = ms(Clock::now() - t0);
    for (const auto& s : catalog)
        for (const auto& q : s->questionList)
            f.attached += q->sound != nullptr;
    return f;
}
} // namespace

int main() {
    char templ[] = "/tmp/soundalike-bench-XXXXXX";
    if (!::mkdtemp(templ)) return 1;
    const std::filesystem::path dir = templ;
    engine::Paths::setDataDir(dir);
    engine::Log::setConsoleLevel(engine::LogLevel::Warning);
    {
        engine::Engine engine(engine::Engine::Options{false, false});
        startOfRun();
        nlohmann::json categories = nlohmann::json::array();
        for (int i = 0; i < kSounds; ++i) {
            const int64_t id = 100001 + i;
            if (!SaveWav::Save2(std::to_string(id), recording(i))) return 1;
            if (i % kPerCategory == 0)
                categories.push_back({{"catName", "C" + std::to_string(i / kPerCategory)},
                                      {"questionList", nlohmann::json::array()}});
            categories.back()["questionList"].push_back(
                {{"soundName", "s" + std::to_string(id)}, {"uniqueID", id}});
        }
        engine::ObjectStore::save("Catalog", {{"catalogGame", categories}});
        GameState().SaveGameSettings();

        std::printf("%d user sounds of %.1f s (44.1 kHz, 16-bit) in %d categories; %u cores\n",
                    kSounds, kSeconds, kSounds / kPerCategory, std::thread::hardware_concurrency());
        for (const bool cold : {false, false, true}) {
            if (cold) evictSounds(dir);
            const Figures f = run();
            std::printf("%s: start-up call %.1f ms, all attached after %.0f ms and %d frames "
                        "(%d of %d), longest frame %.2f ms\n",
                        cold ? "files not cached" : "files cached", f.startUpMs, f.untilLoadedMs,
                        f.frames, f.attached, kSounds, f.longestFrameMs);
        }
    }
    engine::TaskPool::waitAll();
    std::filesystem::remove_all(dir);
    return 0;
}
