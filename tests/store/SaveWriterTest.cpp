#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "audio/SaveWav.h"
#include "engine/Audio.h"
#include "engine/Mixer.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/RingBuffer.h"
#include "engine/Ui.h"
#include "state/AudioClipFile.h"
#include "state/Globals.h"
#include "state/Subsection.h"
#include "support/StoreFixture.h"

using engine::ObjectStoreWriter;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A disk whose flushes wait until the test lets them go (or, so that a save that waits for
// them cannot hang the test, until 3 s have passed).
class HeldDisk {
  public:
    HeldDisk() {
        ObjectStoreWriter::simulateFlush([this](const fs::path& p) {
            std::unique_lock lock(mutex_);
            open_.wait_for(lock, 3s, [&] { return released_; });
            flushed_.push_back(p);
            return 0;
        });
    }
    ~HeldDisk() {
        release();
        ObjectStoreWriter::flush();
        ObjectStoreWriter::simulateFlush({});
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        open_.notify_all();
    }
    std::vector<fs::path> flushed() {
        std::lock_guard lock(mutex_);
        return flushed_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool released_ = false;
    std::vector<fs::path> flushed_;
};

// The window's sound path in small: the speakers' own thread takes a block of 10 ms from the
// ring at their pace, and a block it finds short is a gap in the music (an underrun).
class Speakers {
  public:
    static constexpr std::size_t kBlock = 441 * 2;
    explicit Speakers(engine::SpscRingBuffer<float>& ring)
        : ring_(ring), thread_([this] { play(); }) {}
    ~Speakers() {
        stop_ = true;
        thread_.join();
    }
    int underruns() const { return underruns_; }
    float loudest() const { return loudest_; }

  private:
    void play() {
        std::vector<float> block(kBlock);
        auto due = std::chrono::steady_clock::now();
        while (!stop_) {
            due += 10ms;
            std::this_thread::sleep_until(due);
            const std::size_t got = ring_.pop(block.data(), kBlock);
            if (got < kBlock) ++underruns_;
            for (std::size_t i = 0; i < got; ++i)
                loudest_ = std::max(loudest_.load(), std::abs(block[i]));
        }
    }
    engine::SpscRingBuffer<float>& ring_;
    std::atomic<bool> stop_{false};
    std::atomic<int> underruns_{0};
    std::atomic<float> loudest_{0};
    std::thread thread_;
};

} // namespace

class SaveWriter : public StoreFixture {
  protected:
    // The menu's music, playing.
    void startMusic() {
        auto object = make("Music");
        auto& music = object->addComponent<engine::AudioSource>();
        music.clip = toneClip("music", 1.0f);
        music.loop = true;
        music.play();
    }
    // A frame of the window: the game steps, then the mixer renders the frame's sound for the
    // speakers. Returns the loudest sample.
    float frameWithSound() {
        engine->frame(1.0f / 60.0f);
        std::vector<float> out(735 * 2);
        engine::Mixer::render(out.data(), 735, 2, 44100);
        float loudest = 0;
        for (float v : out)
            loudest = std::max(loudest, std::abs(v));
        return loudest;
    }
    // What the sound popup saves for a new recording: the file, the counter, the catalog.
    int64_t saveNewSound(GameState::Catalog& catalog) {
        const int64_t id = Globals::GenUniqueID();
        EXPECT_TRUE(SaveWav::Save2(std::to_string(id), toneClip("take", 2.0f)));
        auto q = std::make_shared<question>();
        q->uniqueID = id;
        q->soundName = "Take";
        catalog[0]->questionList.push_back(q);
        GameState().SaveGameSettings();
        EXPECT_TRUE(GameState().SaveCatalog(catalog));
        return id;
    }
    static bool lists(const nlohmann::json& catalog, int64_t id) {
        return catalog.dump().find(std::to_string(id)) != std::string::npos;
    }
};

TEST_F(SaveWriter, TheMusicPlaysOnWhileTheDiskFlushesAndReadsSeeTheSave) {
    auto catalog = startUp();
    waitForSounds();
    ObjectStoreWriter::flush();
    startMusic();
    HeldDisk disk;

    const int64_t id = saveNewSound(catalog);
    // The save returned without a single flush of the disk done, and the game goes on: every
    // frame renders its sound while the disk still holds the flushes back.
    EXPECT_TRUE(disk.flushed().empty()) << "the save waited for the disk";
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_GT(frameWithSound(), 0.1f) << "no sound in frame " << frame;
    // What the game reads now is what it saved, though the disk does not hold it yet.
    EXPECT_TRUE(lists(engine::ObjectStore::load("Catalog", nullptr), id));
    EXPECT_EQ(engine::ObjectStore::load("GameSettings", nullptr)["uniqueID"], id);
    EXPECT_FALSE(fs::exists(dataDir.path() / "sounds" / (std::to_string(id) + ".wav")));

    // Let go: the sound's file is in place before the catalog that lists it.
    disk.release();
    ObjectStoreWriter::flush();
    const auto order = disk.flushed();
    const auto at = [&](const std::string& name) {
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i].filename() == name) return int(i);
        return -1;
    };
    ASSERT_GE(at(std::to_string(id) + ".wav"), 0);
    EXPECT_LT(at(std::to_string(id) + ".wav"), at("Catalog"));
    EXPECT_TRUE(lists(readDocument("Catalog"), id));
    EXPECT_GT(fs::file_size(soundFile(id)), 44u);
}

TEST_F(SaveWriter, ADiskThatTakes200msPerFlushLeavesNoGapInTheMusicWhileTheGameSaves) {
    auto catalog = startUp();
    waitForSounds();
    ObjectStoreWriter::flush();
    startMusic();
    std::atomic<int> flushes{0};
    ObjectStoreWriter::simulateFlush([&](const fs::path&) {
        std::this_thread::sleep_for(200ms);
        ++flushes;
        return 0;
    });
    // As the window does it: a frame of the game, then the mixer tops the ring up to 60 ms.
    engine::SpscRingBuffer<float> ring(44100);
    const auto frame = [&](float dt) {
        engine->frame(dt);
        const std::size_t target = std::size_t(0.06 * 44100) * 2;
        if (ring.size() >= target) return;
        std::vector<float> out(target - ring.size());
        engine::Mixer::render(out.data(), int(out.size() / 2), 2, 44100);
        ring.push(out.data(), out.size());
    };
    frame(1.0f / 60.0f);
    int64_t id = 0;
    {
        Speakers speakers(ring);
        auto last = std::chrono::steady_clock::now();
        auto due = last;
        for (int n = 0; n < 600; ++n) {
            due += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(due);
            const auto now = std::chrono::steady_clock::now();
            frame(std::min(std::chrono::duration<float>(now - last).count(), 0.1f));
            last = now;
            if (n == 10) id = saveNewSound(catalog); // the sound, the counter, the catalog
            if (n > 10 && ObjectStoreWriter::pending(engine::ObjectStore::pathOf("Catalog")) ==
                              ObjectStoreWriter::Pending::none)
                break;
        }
        EXPECT_EQ(speakers.underruns(), 0) << "the speakers ran dry while the game saved";
        EXPECT_GT(speakers.loudest(), 0.1f) << "no music reached the speakers";
    }
    ObjectStoreWriter::flush();
    ObjectStoreWriter::simulateFlush({});
    // Every save went through the slow disk, and all of it is there.
    EXPECT_GE(flushes.load(), 6);
    EXPECT_TRUE(lists(readDocument("Catalog"), id));
    EXPECT_EQ(readDocument("GameSettings")["uniqueID"], id);
    EXPECT_GT(fs::file_size(soundFile(id)), 44u);
}

TEST_F(SaveWriter, WritesOfOneFileLandInTheOrderTheyWereMadeAndReadsSeeTheLast) {
    startUp();
    ObjectStoreWriter::flush();
    HeldDisk disk;
    for (int v = 1; v <= 5; ++v)
        engine::ObjectStore::save("Scratch", {{"v", v}});
    // A sound written, removed and written again.
    const fs::path wav = Globals::soundFilePath(100050);
    ObjectStoreWriter::write(wav, "first");
    ObjectStoreWriter::remove(wav);
    EXPECT_EQ(ObjectStoreWriter::pending(wav), ObjectStoreWriter::Pending::removed);
    ObjectStoreWriter::write(wav, "second");
    std::string queued;
    EXPECT_EQ(ObjectStoreWriter::pending(wav, &queued), ObjectStoreWriter::Pending::written);
    EXPECT_EQ(queued, "second");
    EXPECT_EQ(engine::ObjectStore::load("Scratch", nullptr)["v"], 5);
    disk.release();
    ObjectStoreWriter::flush();
    EXPECT_EQ(readDocument("Scratch")["v"], 5);
    EXPECT_EQ(fileBytes(wav), "second");
}

TEST_F(SaveWriter, TheGameWaitsForItsSavesWhenItEnds) {
    auto catalog = startUp();
    waitForSounds();
    HeldDisk disk;
    const int64_t id = saveNewSound(catalog);
    std::thread later([&] {
        std::this_thread::sleep_for(200ms);
        disk.release();
    });
    engine.reset(); // the game's exit
    // On disk at once, without anyone waiting for the writer.
    EXPECT_TRUE(fs::exists(dataDir.path() / "sounds" / (std::to_string(id) + ".wav")));
    std::ifstream in(dataDir.path() / "Catalog");
    EXPECT_TRUE(lists(nlohmann::json::parse(in), id));
    later.join();
    restart();
}

TEST_F(SaveWriter, AFlushThatFailsKeepsTheOldFilesDropsWhatFollowsAndSaysSo) {
    auto catalog = startUp();
    waitForSounds();
    ObjectStoreWriter::flush();
    const std::string before = fileBytes(dataDir.path() / "Catalog");
    // The disk fails the new sound's flush once the catalog that would list it is queued after.
    std::promise<void> queued;
    std::shared_future<void> go = queued.get_future().share();
    ObjectStoreWriter::simulateFlush([go](const fs::path& p) {
        go.wait();
        return p.extension() == ".wav" ? EIO : 0;
    });
    const int64_t id = saveNewSound(catalog);
    queued.set_value();
    ObjectStoreWriter::flush();
    ObjectStoreWriter::simulateFlush({});
    EXPECT_FALSE(diskErrorPanel->activeSelf()); // found on the writer thread: shown next frame
    engine->frame(1.0f / 60.0f);
    EXPECT_TRUE(diskErrorPanel->activeSelf());
    EXPECT_NE(diskErrorText->text.find("Cannot flush"), std::string::npos) << diskErrorText->text;
    // Nothing on disk lists a file that is not there, and no temporary is left.
    EXPECT_EQ(fileBytes(dataDir.path() / "Catalog"), before);
    EXPECT_FALSE(fs::exists(soundFile(id)));
    for (const auto& f : fs::recursive_directory_iterator(dataDir.path()))
        EXPECT_EQ(f.path().filename().string().find(".tmp-"), std::string::npos) << f.path();
    // Nothing more is saved in this run (the live catalog still lists the sound), and saying
    // so is a failed save as any other; the next start saves again.
    const SaveResult refused = GameState().SaveCatalog(catalog);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.why.find("started again"), std::string::npos) << refused.why;
    EXPECT_EQ(fileBytes(dataDir.path() / "Catalog"), before);
    restart();
    startUp();
    Globals::accuracy = Globals::Accuracy::Detailed;
    GameState().SaveGameSettings();
    EXPECT_EQ(readDocument("GameSettings")["accuracy"], 2);
    waitForSounds();
}

TEST_F(SaveWriter, AFileThatCannotBeRemovedIsLoggedAndTheSavesAfterItGoOn) {
    LogCapture log;
    auto catalog = startUp();
    waitForSounds();
    const int64_t id = saveNewSound(catalog);
    auto entry = std::make_shared<AudioClipFile>();
    entry->uniqueID = id;
    entry->referenceCount = 1;
    Globals::audioClipDictionary[id] = entry;
    ObjectStoreWriter::flush();
    // Something the game cannot unlink at the sound's name.
    fs::remove(soundFile(id));
    fs::create_directories(soundFile(id) / "in-the-way");
    catalog[0]->questionList.pop_back();
    EXPECT_TRUE(GameState().SaveCatalog(catalog));
    GameState().DeleteAudioFile(id);
    auto q = std::make_shared<question>();
    q->uniqueID = 100;
    q->soundName = "Again";
    catalog[1]->questionList.push_back(q);
    EXPECT_TRUE(GameState().SaveCatalog(catalog));
    ObjectStoreWriter::flush();
    engine->frame(1.0f / 60.0f);
    EXPECT_TRUE(log.has(engine::LogLevel::Error, "cannot remove"));
    EXPECT_FALSE(diskErrorPanel->activeSelf());
    EXPECT_FALSE(lists(readDocument("Catalog"), id));
    EXPECT_NE(readDocument("Catalog").dump().find("Again"), std::string::npos);
}
