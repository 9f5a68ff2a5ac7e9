#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "engine/TaskPool.h"
#include "engine/Ui.h"
#include "state/AudioClipFile.h"
#include "state/Subsection.h"
#include "store/SavedSoundLoader.h"
#include "support/FileSizeLimit.h"
#include "support/StalledReads.h"
#include "support/StoreFixture.h"

using engine::LogLevel;

namespace {
nlohmann::json sound(int64_t id) {
    return {{"soundName", "s" + std::to_string(id)}, {"uniqueID", id}};
}

} // namespace

class GameStateSounds : public StoreFixture {
  protected:
    // The next run, with a catalog of the given categories of stored sounds.
    GameState::Catalog runWith(const nlohmann::json& categories) {
        writeDocument("Catalog", nlohmann::json{{"catalogGame", categories}}.dump());
        restart();
        return startUp();
    }
};

TEST_F(GameStateSounds, SharedUserSoundKeepsItsFileUntilTheLastReference) {
    startUp();
    writeSound(100001);
    const auto catalog =
        runWith({{{"catName", "A"}, {"questionList", {sound(100001)}}},
                 {{"catName", "B"}, {"questionList", {sound(100001), sound(100)}}}});
    waitForSounds();
    EXPECT_EQ(Globals::audioClipDictionary.at(100001)->referenceCount, 2);
    EXPECT_EQ(catalog[0]->questionList[0]->sound, catalog[1]->questionList[0]->sound);
    EXPECT_EQ(log.count(LogLevel::Error, "Missing Sound Key in Diff PopulateAudioClips = s100001"),
              1);

    GameState().DeleteAudioFile(100001);
    EXPECT_TRUE(std::filesystem::exists(soundFile(100001)));
    EXPECT_EQ(Globals::audioClipDictionary.at(100001)->referenceCount, 1);
    GameState().DeleteAudioFile(100001);
    EXPECT_FALSE(std::filesystem::exists(soundFile(100001)));
    EXPECT_EQ(Globals::audioClipDictionary.count(100001), 0u);
}

TEST_F(GameStateSounds, ReleasingBuiltInPlaceholderOrUnknownSoundsChangesNothing) {
    startUp();
    writeSound(100000);
    writeSound(100009);
    Globals::audioClipDictionary[100000] = std::make_shared<AudioClipFile>(
        AudioClipFile{100000, newSoundClip, 1}); // the boundary counts as a user sound
    for (int64_t id :
         {int64_t{1}, int64_t{2}, int64_t{100}, int64_t{99999}, int64_t{-1}, int64_t{100009}})
        GameState().DeleteAudioFile(id);
    EXPECT_EQ(Globals::audioClipDictionary.at(1)->referenceCount, 10);
    EXPECT_EQ(Globals::audioClipDictionary.at(2)->referenceCount, 10);
    EXPECT_TRUE(std::filesystem::exists(soundFile(100009))); // not in the dictionary
    GameState().DeleteAudioFile(100000);
    EXPECT_FALSE(std::filesystem::exists(soundFile(100000)));
}

TEST_F(GameStateSounds, FailedSavesSayWhyAndKeepEverything) {
    auto catalog = startUp();
    const std::string before = readDocument("Catalog").dump();
    catalog.push_back(std::make_shared<Subsection>());
    catalog.back()->catName = "A category with a long name to need more bytes";
    Globals::accuracy = Globals::Accuracy::Basic;
    {
        FileSizeLimit full(64);
        const SaveResult refused = GameState().SaveCatalog(catalog);
        EXPECT_FALSE(refused);
        EXPECT_FALSE(refused.why.empty());
        EXPECT_TRUE(log.has(LogLevel::Error, "SaveCatalog Error " + refused.why));
        EXPECT_FALSE(GameState().SaveGameSettings());
        EXPECT_TRUE(log.has(LogLevel::Error, "SaveGameSetting Error - "));
    }
    EXPECT_EQ(readDocument("Catalog").dump(), before);
    EXPECT_EQ(readDocument("GameSettings")["accuracy"], 1);
    EXPECT_EQ(catalog.size(), 3u);
    EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Basic);
    for (const auto& f : std::filesystem::directory_iterator(dataDir.path()))
        EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos)
            << "left behind: " << f.path();
}

TEST_F(GameStateSounds, LoaderWalksItsOwnListGivesUpStuckFilesAndTellsWhatIsLeft) {
    startUp();
    nlohmann::json sounds = nlohmann::json::array();
    for (int64_t id = 100001; id <= 100030; ++id) {
        writeSound(id, 0.05f);
        sounds.push_back(sound(id));
    }
    // A file whose decoding does not end by itself (and is not there once it does).
    std::filesystem::remove(soundFile(100015));
    std::optional<StalledReads> stuck;
    stuck.emplace(std::set{soundFile(100015)});
    const auto began = std::chrono::steady_clock::now();
    auto catalog = runWith({{{"catName", "A"}, {"questionList", sounds}}});
    EXPECT_FALSE(Globals::globalMutex) << "the menu's presses are not held back";

    // The catalog changes under the loader: every sound still gets its audio.
    const auto kept = catalog[0]->questionList;
    catalog.clear();
    advancePaced(SavedSoundLoader::kFileTimeLimit - 1);
    EXPECT_NE(kept[13]->sound, nullptr);
    EXPECT_EQ(kept[15]->sound, nullptr);
    // It tells which sounds it has still to attach, and how far it is.
    EXPECT_FALSE(SavedSoundLoader::waitsFor(*kept[13]));
    EXPECT_TRUE(SavedSoundLoader::waitsFor(*kept[14]));
    EXPECT_TRUE(SavedSoundLoader::waitsForAny(std::vector{kept[0], kept[29]}));
    EXPECT_EQ(SavedSoundLoader::userSoundsAttached(), 14);
    EXPECT_EQ(SavedSoundLoader::userSoundsInAll(), 30);
    // Given up once it has taken the time limit on the wall clock.
    while (SavedSoundLoader::loading() &&
           std::chrono::steady_clock::now() - began < std::chrono::seconds(20)) {
        engine->frame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
              SavedSoundLoader::kFileTimeLimit);
    EXPECT_FALSE(SavedSoundLoader::waitsForAny(kept));
    EXPECT_EQ(SavedSoundLoader::userSoundsInAll(), 0);
    EXPECT_TRUE(log.has(LogLevel::Error, "NoAudioClipFound s100015 , 100015"));
    EXPECT_EQ(Globals::audioClipDictionary.at(100015)->sound, emptyClip);
    for (size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(kept[i]->sound == nullptr, i == 14) << kept[i]->uniqueID;

    // A loader destroyed half-way (the scene goes) waits for nothing any more. Its first file
    // stalls, so that it is half-way however fast the others are read.
    stuck.reset();
    stuck.emplace(std::set{soundFile(100001)});
    const auto again = runWith({{{"catName", "A"}, {"questionList", sounds}}});
    ASSERT_TRUE(SavedSoundLoader::waitsFor(*again[0]->questionList[14]));
    scene().find("SavedSoundLoader")->destroy();
    EXPECT_FALSE(SavedSoundLoader::loading());
    EXPECT_FALSE(SavedSoundLoader::waitsForAny(again[0]->questionList));
    EXPECT_EQ(SavedSoundLoader::userSoundsAttached(), 0);
    EXPECT_EQ(SavedSoundLoader::userSoundsInAll(), 0);
    stuck->release();
}

TEST_F(GameStateSounds, AReadSlowerThanTheGameClockIsStillAttached) {
    // A headless run steps its clock as fast as it can: a file that takes a moment to read
    // (a long one, a slow disk) outlasts the time limit in game time, never on the wall.
    startUp();
    writeSound(100001);
    StalledReads slow({soundFile(100001)});
    const auto catalog = runWith({{{"catName", "A"}, {"questionList", {sound(100001)}}}});
    for (int frame = 0; frame < 60 * (SavedSoundLoader::kFileTimeLimit + 2); ++frame)
        engine->frame(1.0f / 60.0f);
    ASSERT_TRUE(SavedSoundLoader::waitsFor(*catalog[0]->questionList[0]));
    slow.release();
    waitForSounds(2);
    EXPECT_FALSE(log.has(LogLevel::Error, "no result in time"));
    ASSERT_NE(catalog[0]->questionList[0]->sound, nullptr);
    EXPECT_NE(catalog[0]->questionList[0]->sound, emptyClip);
    EXPECT_EQ(catalog[0]->questionList[0]->sound->samples(),
              engine::AudioFileLoader::loadWav(soundFile(100001))->samples());
}
