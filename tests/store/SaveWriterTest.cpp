#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "audio/SaveWav.h"
#include "engine/Audio.h"
#include "engine/Mixer.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/Ui.h"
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
    // The disk fails the new sound's flush; the catalog that would list it comes after.
    ObjectStoreWriter::simulateFlush(
        [](const fs::path& p) { return p.extension() == ".wav" ? EIO : 0; });
    const int64_t id = saveNewSound(catalog);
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
    // The next save goes through.
    diskErrorPanel->setActive(false);
    Globals::accuracy = Globals::Accuracy::Detailed;
    GameState().SaveGameSettings();
    EXPECT_EQ(readDocument("GameSettings")["accuracy"], 2);
    EXPECT_FALSE(diskErrorPanel->activeSelf());
}
