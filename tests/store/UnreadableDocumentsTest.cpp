#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/ObjectStore.h"
#include "engine/Ui.h"
#include "state/Subsection.h"
#include "support/StoreFixture.h"

using engine::LogLevel;
namespace fs = std::filesystem;

namespace {
const Names kDefaults{{"Animals", {100, 101}}, {"Machines", {102}}};
} // namespace

// A later run whose data folder holds a user sound in a category of its own.
class UnreadableDocuments : public StoreFixture {
  protected:
    void SetUp() override {
        startUp();
        userSound = Globals::GenUniqueID();
        writeSound(userSound);
        Globals::accuracy = Globals::Accuracy::Detailed;
        GameState().SaveGameSettings();
        writeDocument("Catalog",
                      nlohmann::json{{"catalogGame", {category("Mine", {userSound, 100})}}}.dump());
        restart();
    }

    // Puts the document aside and `b` in its place.
    void block(const std::string& key, const DocumentBlocker& b) {
        fs::rename(dataDir.path() / key, dataDir.path() / (key + ".real"));
        b.make(dataDir.path() / key);
    }
    void unblock(const std::string& key) {
        fs::remove_all(dataDir.path() / key);
        fs::rename(dataDir.path() / (key + ".real"), dataDir.path() / key);
    }
    bool panelNames(const std::string& key) const {
        return diskErrorPanel->activeSelf() &&
               diskErrorText->text.find((dataDir.path() / key).string()) != std::string::npos;
    }

    int64_t userSound = 0;
};

TEST_F(UnreadableDocuments, ACatalogThatCannotBeReadIsLeftAloneAndTheGamePlaysTheDefaults) {
    for (const DocumentBlocker& b : kDocumentBlockers) {
        SCOPED_TRACE(b.name);
        block("Catalog", b);
        auto catalog = startUp();
        EXPECT_EQ(namesOf(catalog), kDefaults);
        EXPECT_TRUE(panelNames("Catalog")) << diskErrorText->text;
        EXPECT_TRUE(log.has(LogLevel::Error, "LoadCatalog Error "));
        // The settings were readable and are in use.
        EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Detailed);
        waitForSounds();
        EXPECT_EQ(catalog[0]->questionList[0]->sound, defaults->subsec[0].questionList[0].sound);

        // Every edit of this run is refused, saying why for the page to show, and the game
        // goes on.
        diskErrorPanel->setActive(false);
        catalog.push_back(std::make_shared<Subsection>());
        catalog.back()->catName = "New";
        const SaveResult refused = GameState().SaveCatalog(catalog);
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.why.find((dataDir.path() / "Catalog").string()), std::string::npos)
            << refused.why;
        EXPECT_TRUE(log.has(LogLevel::Error, "SaveCatalog Error "));
        EXPECT_FALSE(diskErrorPanel->activeSelf()) << "the store shows nothing itself";
        EXPECT_EQ(fs::symlink_status(dataDir.path() / "Catalog").type(), b.type);
        EXPECT_GT(Globals::GenUniqueID(), userSound);
        EXPECT_FALSE(Globals::globalMutex);

        // A later start that can read it has the user's catalog back.
        unblock("Catalog");
        restart();
        EXPECT_EQ(namesOf(startUp()), (Names{{"Mine", {userSound, 100}}}));
        EXPECT_FALSE(diskErrorPanel->activeSelf());
        waitForSounds();
        EXPECT_FALSE(Globals::problemLoadingSavedSounds);
        restart();
    }
}

TEST_F(UnreadableDocuments, SettingsThatCannotBeReadKeepTheirFileAndStartFromTheStartValues) {
    block("GameSettings", kDocumentBlockers[0]);
    const auto catalog = startUp();
    EXPECT_EQ(namesOf(catalog), (Names{{"Mine", {userSound, 100}}}));
    EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Standard);
    EXPECT_TRUE(panelNames("GameSettings")) << diskErrorText->text;
    EXPECT_TRUE(log.has(LogLevel::Error, "LoadGameSettings Error - "));
    // The counter still rises above the catalog; saving it is refused.
    log.clear();
    EXPECT_EQ(Globals::GenUniqueID(), userSound + 1);
    EXPECT_TRUE(log.has(LogLevel::Error, "SaveGameSetting Error - "));
    EXPECT_TRUE(fs::is_directory(dataDir.path() / "GameSettings"));
    waitForSounds();

    // Both at once: the panel names both files.
    restart();
    block("Catalog", kDocumentBlockers[1]);
    EXPECT_EQ(namesOf(startUp()), kDefaults);
    EXPECT_TRUE(panelNames("GameSettings") && panelNames("Catalog")) << diskErrorText->text;
    waitForSounds();

    // Settings readable again and nothing at all in the catalog's place: the default catalog is
    // written as usual.
    restart();
    unblock("GameSettings");
    fs::remove(dataDir.path() / "Catalog");
    EXPECT_EQ(namesOf(startUp()), kDefaults);
    EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Detailed);
    EXPECT_FALSE(diskErrorPanel->activeSelf());
    EXPECT_EQ(readDocument("Catalog")["catalogGame"].size(), 2u);
    waitForSounds();
}

TEST_F(UnreadableDocuments, SettingsOfTheWrongShapeAreKeptAsideAndLoggedNotRewrittenSilently) {
    for (const std::string text :
         {"[1,2]", R"({"accuracy":"2"})", R"({"uniqueID":9223372036854775808.0,"accuracy":0})"}) {
        SCOPED_TRACE(text);
        writeDocument("GameSettings", text);
        log.clear();
        startUp();
        EXPECT_TRUE(log.has(LogLevel::Error, "GameSettings cannot be decoded"));
        EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Standard); // not Basic
        // Written again with the counter above the catalog; the old one is kept aside.
        EXPECT_EQ(readDocument("GameSettings")["uniqueID"], userSound);
        int kept = 0;
        for (const auto& f : fs::directory_iterator(dataDir.path()))
            if (f.path().filename().string().rfind("GameSettings.unreadable-", 0) == 0) {
                kept += fileBytes(f.path()) == text;
                fs::remove(f.path());
            }
        EXPECT_EQ(kept, 1);
        waitForSounds();
        restart();
    }
}

TEST_F(UnreadableDocuments, TheCounterStopsAtTheTopOfTheRangeAndNeverWraps) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    nlohmann::json settings = readDocument("GameSettings");
    settings["uniqueID"] = top - 1;
    writeDocument("GameSettings", settings.dump());
    startUp();
    EXPECT_EQ(Globals::GenUniqueID(), top);
    EXPECT_EQ(readDocument("GameSettings")["uniqueID"], top);
    waitForSounds();

    // A stored counter at the top loads; the lowest free user identifier is handed out.
    restart();
    startUp();
    EXPECT_EQ(Globals::curSoundUniqueID, top);
    waitForSounds();
    EXPECT_EQ(Globals::GenUniqueID(), userSound + 1);
    EXPECT_EQ(Globals::curSoundUniqueID, top);
    EXPECT_FALSE(log.has(LogLevel::Error));
}

TEST_F(UnreadableDocuments, TemporariesLeftByEarlierRunsAreRemovedAtStartUp) {
    const std::vector<fs::path> leftovers = {
        dataDir.path() / "Catalog.tmp-Ab3dE9", dataDir.path() / "GameSettings.tmp-77-0",
        dataDir.path() / "sounds" / (std::to_string(userSound) + ".wav.tmp-qwerty")};
    for (const auto& p : leftovers)
        std::ofstream(p) << "half";
    startUp();
    for (const auto& p : leftovers)
        EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_EQ(readDocument("Catalog")["catalogGame"][0]["catName"], "Mine");
    waitForSounds();
}
