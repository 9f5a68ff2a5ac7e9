/*
 * Builds a small game world for store tests and offers ways to run it and to look at its files.
 * The constructor and restart() both clear Globals and call buildScene(), which fills the
 * fixture's pointers; startUp() then hands these to gameStart and returns the opened catalog. The
 * data folder outlives restart(), so a second run finds what the first one saved. Helpers that
 * touch documents or sound paths flush the store's writer first, since saves are queued. The frame
 * helpers step the game clock while letting real time pass for the workers.
 */
#include "support/StoreFixture.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "audio/SaveWav.h"
#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/TaskPool.h"
#include "engine/Ui.h"
#include "state/AudioClipFile.h"
#include "state/Subsection.h"
#include "state/player.h"
#include "store/GameStart.h"
#include "store/SavedSoundLoader.h"

std::shared_ptr<engine::AudioClip> toneClip(const std::string& name, float seconds, int hz,
                                            int channels, float amp) {
    // The fraction of a frame is cut off: 0.2 s at 44100 Hz gives 8820 frames.
    const int frames = static_cast<int>(seconds * static_cast<float>(hz));
    auto clip = engine::AudioClip::create(name, frames, channels, hz);
    std::vector<float> values(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    // Samples are interleaved, so the integer division turns an index into its frame and gives
    // every channel the same phase: with two channels, indices 4 and 5 both belong to frame 2.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = amp * std::sin(2.0f * 3.14159265f * 440.0f *
                                   static_cast<float>(i / static_cast<size_t>(channels)) /
                                   static_cast<float>(hz));
    clip->setData(values, 0);
    return clip;
}

Names namesOf(const GameState::Catalog& catalog) {
    Names out;
    for (const auto& s : catalog) {
        std::vector<int64_t> ids;
        for (const auto& q : s->questionList)
            ids.push_back(q->uniqueID);
        out.emplace_back(s->catName, ids);
    }
    return out;
}

nlohmann::json category(const std::string& name, const std::vector<int64_t>& ids) {
    nlohmann::json sounds = nlohmann::json::array();
    // The sound's name is derived from its identifier, so 100 becomes "s100"; the colour above is
    // the same opaque black for every category.
    for (int64_t id : ids)
        sounds.push_back({{"soundName", "s" + std::to_string(id)}, {"uniqueID", id}});
    return {{"catName", name},
            {"catColor", {{"r", 0.0}, {"g", 0.0}, {"b", 0.0}, {"a", 1.0}}},
            {"questionList", sounds}};
}

std::string fileBytes(const std::filesystem::path& p) {
    engine::ObjectStoreWriter::flush();
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<DocumentBlocker> kDocumentBlockers = {
    {"folder",
     [](const std::filesystem::path& at) {
         std::filesystem::create_directory(at);
         std::ofstream(at / "inside") << "x";
     },
     std::filesystem::file_type::directory},
    {"FIFO", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
     std::filesystem::file_type::fifo},
    {"dangling link",
     [](const std::filesystem::path& at) {
         // The target is never created, so a check that follows the link finds nothing while the
         // link itself still occupies the name.
         std::filesystem::create_symlink(at.string() + ".gone", at);
     },
     std::filesystem::file_type::symlink},
    {"link loop", [](const std::filesystem::path& at) { std::filesystem::create_symlink(at, at); },
     std::filesystem::file_type::symlink},
};

StoreFixture::StoreFixture() {
    Globals::Reset();
    buildScene();
}

StoreFixture::~StoreFixture() {
    // The engine goes first, then the pool's tasks are waited for, so that none of them still runs
    // while Globals is reset.
    engine.reset();
    engine::TaskPool::waitAll();
    Globals::Reset();
}

// Runs once per engine. The plain pointers kept here belong to the current scene, so after a
// restart() a test must read them from the fixture again and not use copies it took earlier.
void StoreFixture::buildScene() {
    newSoundClip = toneClip("NewSound", 0.2f);
    // A tenth of a second, 4410 frames at 44100 Hz, to which no samples are written.
    emptyClip = engine::AudioClip::create("EmptySound", 4410, 1, 44100);

    auto catalogs = engine::GameObject::create("Catalogs");
    defaults = &catalogs->addComponent<DefaultCatalog>();
    defaults->subsec = {{"Animals",
                         {0.1f, 0.2f, 0.3f, 1.0f},
                         {{"Cuckoo", 100, toneClip("Cuckoo", 0.2f), Globals::Difficulty::Medium},
                          {"Cow", 101, toneClip("Cow", 0.2f), Globals::Difficulty::Easy}}},
                        {"Machines",
                         {0.5f, 0.5f, 0.0f, 1.0f},
                         {{"Siren", 102, toneClip("Siren", 0.2f), Globals::Difficulty::Hard}}}};
    auto hidden = engine::GameObject::create("SecretCatalog");
    secret = &hidden->addComponent<DefaultCatalog>();
    secret->subsec = {{"Secret",
                       {1, 0, 0, 1},
                       {{"Laser", 110, toneClip("Laser", 0.2f), Globals::Difficulty::Hard}}}};

    auto panel = engine::GameObject::create("DiskErrorPanel");
    auto label = engine::GameObject::create("DiskErrorText", panel.get());
    diskErrorText = &label->addComponent<engine::Text>();
    panel->setActive(false);
    diskErrorPanel = panel.get();
}

GameState::Catalog StoreFixture::startUp() {
    StartingScene scene;
    scene.defaultCat = defaults;
    scene.secretCat = secret;
    scene.newSound = newSoundClip;
    scene.emptySound = emptyClip;
    scene.diskErrorConfigUI = diskErrorPanel;
    scene.diskErrorConfigTextUI = diskErrorText;
    // As the menu shows them: on the panel of the shared state.
    scene.tellDiskError = [](const std::string& why) {
        if (auto* panel = Globals::diskErrorConfigUI.get()) panel->setActive(true);
        if (auto* label = Globals::diskErrorConfigTextUI.get()) label->text = why;
    };
    // The shared state takes the scene's references before the catalog is opened, so a disk error
    // met while opening can already reach the panel through Globals.
    gameStart::takeScene(scene);
    return gameStart::openCatalog(scene);
}

void StoreFixture::restart() {
    engine.reset();
    engine::TaskPool::waitAll();
    Globals::Reset();
    engine = std::make_unique<engine::Engine>();
    buildScene();
}

// The count is also returned when the time limit ends the wait, so a caller that needs the sounds
// must check loading() itself. It is 0 when nothing was loading.
int StoreFixture::waitForSounds(double maxSeconds) {
    // Bounded on the wall clock: the files are read on real threads, which a busy machine
    // slows down however fast the game's clock is stepped.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    int frames = 0;
    while (SavedSoundLoader::loading() && std::chrono::steady_clock::now() < end) {
        engine->frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++frames;
    }
    return frames;
}

void StoreFixture::advancePaced(double seconds) {
    // Part of a frame is dropped: 0.5 s runs 30 frames, 0.01 s runs none.
    for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) {
        engine->frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

nlohmann::json StoreFixture::readDocument(const std::string& key) const {
    engine::ObjectStoreWriter::flush();
    std::ifstream in(dataDir.path() / key);
    // A missing or malformed document makes parse throw, which fails the calling test.
    return nlohmann::json::parse(in);
}

void StoreFixture::writeDocument(const std::string& key, const std::string& text) const {
    engine::ObjectStoreWriter::flush(); // no save of the game's comes after it
    // Replaces the whole document; the temporary stream closes at the end of the statement, so the
    // text can be read right after.
    std::ofstream(dataDir.path() / key) << text;
}

std::filesystem::path StoreFixture::soundFile(int64_t id) const {
    engine::ObjectStoreWriter::flush(); // what is on disk at the path, once the saves are done
    return dataDir.path() / "sounds" / (std::to_string(id) + ".wav");
}

void StoreFixture::writeSound(int64_t id, float seconds) const {
    // A test may write sounds before startUp(), when Globals has just been reset and the path can
    // still be empty. Save2 gets only a name, so the folder has to be set beforehand.
    if (Globals::persistentDataPath.empty()) Globals::persistentDataPath = dataDir.path().string();
    ASSERT_TRUE(SaveWav::Save2(std::to_string(id), toneClip("rec", seconds)));
}
