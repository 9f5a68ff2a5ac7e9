/*
 * Runs the game's start against documents prepared on disk and checks what it returns, what it
 * leaves in Globals and what it writes back. startUp() plays one run; a test then edits or deletes
 * the stored documents, and restart() followed by startUp() plays the next run on them. A user
 * sound, and whatever follows it in the catalog, is attached only after startUp() has returned, so
 * checks on those come after waitForSounds().
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ObjectStore.h"
#include "state/AudioClipFile.h"
#include "state/Subsection.h"
#include "support/StoreFixture.h"

using engine::LogLevel;

class GameStateStart : public StoreFixture {};

TEST_F(GameStateStart, FirstRunWritesStartSettingsAndTheDefaultCatalog) {
    const auto catalog = startUp();

    // The whole document is compared, so a key added, dropped or renamed fails here. The counter
    // starts at 100000 and is raised before it is handed out, which makes 100001 the first new
    // identifier.
    EXPECT_EQ(readDocument("GameSettings"),
              nlohmann::json::parse(R"({"uniqueID":100000,"settingsVersion":1,"accuracy":1,
                "stringVar1":"morvel","stringVar2":"morvel","stringVar3":"morvel",
                "stringVar4":"morvel","stringVar5":"morvel","boolVar1":false,"boolVar2":false,
                "boolVar3":false,"boolVar4":false,"boolVar5":false,"floatVar1":0.0,
                "floatVar2":0.0,"floatVar3":0.0,"floatVar4":0.0,"floatVar5":0.0})"));
    // The default catalog without the secret one; the sounds carry the scene's clips.
    const auto stored = readDocument("Catalog");
    // Must be an ASSERT: indexing a const json array past its end is undefined, and the lines
    // below index into it.
    ASSERT_EQ(stored["catalogGame"].size(), 2u);
    EXPECT_EQ(stored["catalogGame"][0]["catName"], "Animals");
    EXPECT_FLOAT_EQ(stored["catalogGame"][0]["catColor"]["g"].get<float>(), 0.2f);
    // Comparing the whole object also shows that a stored question holds just its name and
    // identifier, not its clip or difficulty.
    EXPECT_EQ(stored["catalogGame"][0]["questionList"][1],
              nlohmann::json::parse(R"({"soundName":"Cow","uniqueID":101})"));
    EXPECT_EQ(namesOf(catalog), (Names{{"Animals", {100, 101}}, {"Machines", {102}}}));
    EXPECT_EQ(catalog[1]->questionList[0]->sound, defaults->subsec[1].questionList[0].sound);
    EXPECT_EQ(catalog[0]->questionList[0]->difficulty, Globals::Difficulty::Medium);
    // These are the entries 1 and 2. Sounds 100 to 102 get no entry in a first run, while a later
    // run that reads the stored catalog does count 100.
    EXPECT_EQ(Globals::audioClipDictionary.size(), 2u);
    EXPECT_FALSE(Globals::globalMutex);
}

TEST_F(GameStateStart, IdentifiersContinueAcrossRunsAndSkipThoseInUse) {
    startUp();
    EXPECT_EQ(Globals::GenUniqueID(), 100001);
    EXPECT_EQ(readDocument("GameSettings")["uniqueID"], 100001); // saved before it returns

    restart();
    startUp();
    // The new run goes on from the stored 100001, so an identifier is not handed out twice.
    EXPECT_EQ(Globals::GenUniqueID(), 100002);

    // A sound file nobody knows of (left by a lost settings document) is never overwritten.
    writeSound(100003);
    // 100003 would be next, but a file of that number exists, so the counter steps over it.
    EXPECT_EQ(Globals::GenUniqueID(), 100004);
}

TEST_F(GameStateStart, LaterRunRestoresSettingsCatalogAndAudio) {
    startUp();
    const int64_t id = Globals::GenUniqueID();
    writeSound(id);
    Globals::accuracy = Globals::Accuracy::Detailed;
    Globals::difficulty = Globals::Difficulty::Hard;
    Globals::tutorialFinished = true;
    GameState().SaveGameSettings();
    nlohmann::json doc = readDocument("Catalog");
    // The user sound stands first in the category, so 110 and 100 behind it have to wait for it
    // even though they are built in.
    doc["catalogGame"].push_back(category("Mine", {id, 110, 100}));
    writeDocument("Catalog", doc.dump());

    restart();
    const auto catalog = startUp();
    EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Detailed);
    EXPECT_EQ(Globals::difficulty, Globals::Difficulty::Hard);
    EXPECT_TRUE(Globals::tutorialFinished);
    EXPECT_EQ(namesOf(catalog),
              (Names{{"Animals", {100, 101}}, {"Machines", {102}}, {"Mine", {id, 110, 100}}}));
    // Sounds ahead of the first user sound are attached at once, the rest in order later.
    const auto& mine = catalog[2]->questionList;
    // Checked before waitForSounds(), which would hide a clip that was attached too late.
    EXPECT_EQ(catalog[1]->questionList[0]->sound, defaults->subsec[1].questionList[0].sound);
    EXPECT_EQ(catalog[0]->questionList[0]->difficulty, Globals::Difficulty::Medium);

    waitForSounds();
    // The first run leaves 110 out of the stored catalog, yet a question that names it still gets
    // the secret category's clip and difficulty.
    EXPECT_EQ(mine[1]->sound, secret->subsec[0].questionList[0].sound);
    EXPECT_EQ(mine[1]->difficulty, Globals::Difficulty::Hard);
    EXPECT_FALSE(Globals::globalMutex);
    // An ASSERT, because the next line dereferences the clip.
    ASSERT_NE(mine[0]->sound, nullptr);
    EXPECT_EQ(mine[0]->sound->channels(), 1);
    EXPECT_EQ(Globals::audioClipDictionary.at(id)->sound, mine[0]->sound);
    EXPECT_EQ(Globals::audioClipDictionary.at(id)->referenceCount, 1);
    EXPECT_EQ(Globals::audioClipDictionary.at(100)->referenceCount, 3); // 1 + two uses
    // One base reference plus the single use in "Mine".
    EXPECT_EQ(Globals::audioClipDictionary.at(110)->referenceCount, 2);
    EXPECT_EQ(Globals::audioClipDictionary.at(1)->referenceCount, 10);
    EXPECT_FALSE(Globals::problemLoadingSavedSounds);
    EXPECT_FALSE(log.has(LogLevel::Error));
}

TEST_F(GameStateStart, MissingSoundsOfBothKindsAreReportedAndTheRestLoads) {
    startUp();
    writeSound(100005);
    // The sound that can be loaded comes last, so it gets its clip only if loading goes on past
    // both failures before it.
    writeDocument("Catalog",
                  nlohmann::json{{"catalogGame", {category("Mine", {100004, 55, 100005})}}}.dump());

    restart();
    const auto catalog = startUp();
    waitForSounds();
    const auto& mine = catalog[0]->questionList;

    // A user sound whose file is gone: no clip, an entry holding the empty sound.
    EXPECT_TRUE(log.has(LogLevel::Error, "LoadClip - File not found file://"));
    EXPECT_TRUE(log.has(LogLevel::Error, "NoAudioClipFound s100004 , 100004 , file://"));
    EXPECT_EQ(mine[0]->sound, nullptr);
    EXPECT_EQ(Globals::audioClipDictionary.at(100004)->sound, emptyClip);
    // A sound without a file is still counted for the question that names it.
    EXPECT_EQ(Globals::audioClipDictionary.at(100004)->referenceCount, 1);
    // A built-in identifier that no longer exists plays the new-sound clip.
    EXPECT_TRUE(log.has(LogLevel::Error, "AudioClipNotFound = s55 , 55"));
    EXPECT_EQ(mine[1]->sound, newSoundClip);
    // One use on top of the 10 that entry 1 holds while no question uses it.
    EXPECT_EQ(Globals::defaultAudioClip->referenceCount, 11);
    EXPECT_TRUE(Globals::problemLoadingSavedSounds);
    EXPECT_NE(mine[2]->sound, nullptr);
    EXPECT_FALSE(Globals::globalMutex);
}

TEST_F(GameStateStart, LostOrUnreadableSettingsKeepTheCatalogAndRaiseTheCounter) {
    startUp();
    writeSound(100007);
    for (const bool corrupt : {false, true}) {
        SCOPED_TRACE(corrupt ? "unreadable settings" : "no settings");
        // The larger identifier stands first, so a counter that took the last one read would end
        // at 100002 instead of 100007.
        writeDocument("Catalog",
                      nlohmann::json{{"catalogGame", {category("Mine", {100007, 100002})}}}.dump());
        if (corrupt)
            writeDocument("GameSettings", R"({"uniqueID":100)");
        else
            std::filesystem::remove(dataDir.path() / "GameSettings");

        restart();
        const auto catalog = startUp();
        EXPECT_EQ(namesOf(catalog), (Names{{"Mine", {100007, 100002}}}));
        EXPECT_EQ(readDocument("Catalog")["catalogGame"][0]["catName"], "Mine"); // kept
        // The settings are written again at once, with the counter above the catalog.
        EXPECT_EQ(readDocument("GameSettings")["uniqueID"], 100007);
        waitForSounds();
        // Both passes expect 100008. The first pass hands it out, but no sound file or catalog
        // entry records it, so after the settings are spoilt again the counter is once more
        // rebuilt from 100007.
        EXPECT_EQ(Globals::GenUniqueID(), 100008);
    }
    bool keptAside = false;
    // rfind(prefix, 0) == 0 holds only for a name that begins with the prefix. Only the pass with
    // unreadable settings can leave such a file, as the other has nothing to keep.
    for (const auto& f : std::filesystem::directory_iterator(dataDir.path()))
        keptAside |= f.path().filename().string().rfind("GameSettings.unreadable-", 0) == 0;
    EXPECT_TRUE(keptAside);

    // Also when no user sound moves the counter: the settings document is never left missing.
    writeDocument("Catalog", nlohmann::json{{"catalogGame", {category("Mine", {100})}}}.dump());
    writeDocument("GameSettings", "[");
    restart();
    startUp();
    // 100 lies below the range of user sounds, so the counter stays at its start value.
    EXPECT_EQ(readDocument("GameSettings")["uniqueID"], 100000);
}

TEST_F(GameStateStart, LostOrUnreadableCatalogIsRebuiltAndTheOldOneKeptAside) {
    startUp();
    std::filesystem::remove(dataDir.path() / "Catalog");
    restart();
    EXPECT_EQ(namesOf(startUp()), (Names{{"Animals", {100, 101}}, {"Machines", {102}}}));
    EXPECT_TRUE(std::filesystem::exists(dataDir.path() / "Catalog"));

    const std::string broken = R"({"catalogGame":[{"catName":"Mine","questionList":[{"soundNa)";
    // The first text breaks off inside a key and is no valid JSON. The second parses, but has an
    // object where the list of categories belongs. Both must end in the same rebuild.
    for (const std::string& text : {broken, std::string(R"({"catalogGame":{"catName":7}})")}) {
        SCOPED_TRACE(text);
        writeDocument("Catalog", text);
        restart();
        EXPECT_EQ(namesOf(startUp()), (Names{{"Animals", {100, 101}}, {"Machines", {102}}}));
        int kept = 0;
        for (const auto& f : std::filesystem::directory_iterator(dataDir.path())) {
            if (f.path().filename().string().rfind("Catalog.unreadable-", 0) != 0) continue;
            std::ifstream in(f.path());
            // Adds 1 only if the copy holds exactly the bytes that were written, so a renamed but
            // altered file does not count.
            kept += std::string(std::istreambuf_iterator<char>(in), {}) == text;
            // Removed so that the next pass counts its own copy alone.
            std::filesystem::remove(f.path());
        }
        EXPECT_EQ(kept, 1);
        EXPECT_TRUE(log.has(LogLevel::Error));
        waitForSounds();
        EXPECT_FALSE(Globals::globalMutex);
    }
}
