/*
 * Saves, loads and damages documents in a temporary data folder and checks that no failure costs
 * the user a file. Writing ends on a writer thread, so a test that looks at the folder itself must
 * flush first, while load() sees the latest save without that. Three kinds of trouble are told
 * apart: content that cannot be decoded is moved aside and replaced by the default, a name that
 * cannot be read is held against saving, and a failed write leaves the old document in place.
 */
#include <fstream>
#include <set>
#include <unistd.h>

#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "support/StoreFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::set<std::string> filesIn(const fs::path& dir) {
    // Pending saves must land first; otherwise the listing could miss a document or catch a
    // temporary that is about to be renamed.
    ObjectStoreWriter::flush();
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}
// Goes round the store, to plant content that save() would not produce. The stream is a temporary,
// so the file is closed when the statement ends.
void writeRaw(const fs::path& p, const std::string& text) {
    std::ofstream(p) << text;
}
} // namespace

using Store = EngineFixture;

TEST_F(Store, SaveReplacesAndLoadReturnsTheDocument) {
    EXPECT_FALSE(ObjectStore::exists("Catalog"));
    EXPECT_EQ(ObjectStore::load("Catalog", {{"empty", true}}), nlohmann::json({{"empty", true}}));
    ObjectStore::save("Catalog", {{"v", 1}});
    ObjectStore::save("Catalog", {{"v", 2}});
    EXPECT_TRUE(ObjectStore::exists("Catalog"));
    EXPECT_EQ(ObjectStore::load("Catalog", nullptr)["v"], 2);
    EXPECT_EQ(ObjectStore::pathOf("Catalog"), dataDir.path() / "Catalog");
    // No temporary file is left behind.
    auto names = filesIn(dataDir.path());
    EXPECT_EQ(names.count("Catalog"), 1u);
    for (auto& n : names)
        EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
}

TEST_F(Store, FailedSaveThrowsItsOwnErrorAndKeepsTheOldDocument) {
    ObjectStore::save("GameSettings", {{"v", 1}});
    // The rename cannot replace a folder: the write fails on the writer thread, after the
    // temporary was made, and says so there.
    fs::create_directory(dataDir.path() / "Blocked");
    fs::create_directory(dataDir.path() / "Blocked" / "inside");
    // This save does not throw, as the failure comes later on the writer thread. The flush inside
    // filesIn() makes sure it has happened before the checks below.
    ObjectStore::save("Blocked", {{"v", 2}});
    for (auto& n : filesIn(dataDir.path()))
        EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    // An entry logged on another thread reaches the fixture's log with the next frame.
    engine->frame(0.016f);
    EXPECT_TRUE(
        log.has(LogLevel::Error, "Cannot replace " + (dataDir.path() / "Blocked").string()));
    EXPECT_TRUE(fs::is_directory(dataDir.path() / "Blocked" / "inside"));
    EXPECT_EQ(ObjectStore::load("GameSettings", nullptr)["v"], 1);
}

TEST_F(Store, UndecodableDocumentIsMovedAsideNotLost) {
    // JSON cut off in the middle, an empty file, and bytes that are no JSON at all.
    const std::vector<std::string> bad = {"{\"v\": 1", "", "\x01\x02 binary"};
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        writeRaw(dataDir.path() / "Catalog", text);
        // Cleared in each round, so that an error from an earlier document cannot satisfy the
        // check below.
        log.clear();
        EXPECT_EQ(ObjectStore::load("Catalog", {{"default", 1}}), nlohmann::json({{"default", 1}}));
        EXPECT_FALSE(ObjectStore::exists("Catalog"));
        EXPECT_TRUE(log.has(LogLevel::Error, "Catalog"));
    }
    // Every bad version is kept, each under its own name, with its bytes intact.
    int kept = 0;
    std::set<std::string> contents;
    for (auto& n : filesIn(dataDir.path()))
        if (n.rfind("Catalog.unreadable-", 0) == 0) {
            ++kept;
            std::ifstream in(dataDir.path() / n);
            contents.insert(std::string(std::istreambuf_iterator<char>(in), {}));
        }
    EXPECT_EQ(kept, 3);
    // Comparing the contents as a set, next to the count of 3, shows that no version overwrote
    // another under the same name.
    EXPECT_EQ(contents, std::set<std::string>(bad.begin(), bad.end()));
}

TEST_F(Store, TypedLoadTreatsATypeMismatchAsUndecodable) {
    // This is valid JSON of the wrong shape. It parses, and fails only when turned into a list of
    // int, yet it leaves its name just as broken text does.
    writeRaw(dataDir.path() / "Numbers", "{\"not\": \"a list\"}");
    auto v = ObjectStore::loadAs<std::vector<int>>("Numbers", {7});
    EXPECT_EQ(v, (std::vector<int>{7}));
    EXPECT_FALSE(ObjectStore::exists("Numbers"));
}

TEST_F(Store, InvalidUtf8IsStoredReplacedNotRefused) {
    ObjectStore::save("Catalog", {{"catName", "Caf\xE9"}}); // Latin-1 byte, not UTF-8
    // The single byte E9 became EF BF BD, the UTF-8 form of the replacement character U+FFFD; the
    // rest of the text is kept.
    EXPECT_EQ(ObjectStore::load("Catalog", nullptr)["catName"], "Caf\xEF\xBF\xBD");
}

TEST_F(Store, KeysAreNeverPaths) {
    for (std::string key : {"../x", "a/b", "", ".hidden", "/etc/passwd"}) {
        SCOPED_TRACE(key);
        // The key is checked in the call itself, so the caller gets the error and not the writer
        // thread.
        EXPECT_THROW(ObjectStore::save(key, 1), std::invalid_argument);
    }
}

TEST_F(Store, DocumentThatCannotBeReadIsHeldAndNeverWrittenOver) {
    // Each blocker puts something at the document's name that cannot be read as a document; type
    // is what must still be there after the refused save.
    for (const DocumentBlocker& b : kDocumentBlockers) {
        SCOPED_TRACE(b.name);
        const fs::path at = dataDir.path() / "Catalog";
        b.make(at);
        EXPECT_TRUE(ObjectStore::exists("Catalog"));
        EXPECT_THROW(ObjectStore::load("Catalog", nullptr), StoreIoError); // and does not hang
        // Must be an ASSERT, because the next line dereferences the optional.
        ASSERT_TRUE(ObjectStore::heldBecause("Catalog"));
        EXPECT_NE(ObjectStore::heldBecause("Catalog")->find(at.string()), std::string::npos);
        EXPECT_THROW(ObjectStore::save("Catalog", {{"v", 1}}), StoreIoError);
        // symlink_status does not follow links, so it reports what stands at the name itself.
        EXPECT_EQ(fs::symlink_status(at).type(), b.type);
        // Another document is not affected.
        ObjectStore::save("GameSettings", {{"v", 1}});

        // Once the name is free, a load finds no document and saving works again.
        fs::remove_all(at);
        EXPECT_EQ(ObjectStore::load("Catalog", {{"d", 1}}), nlohmann::json({{"d", 1}}));
        EXPECT_FALSE(ObjectStore::heldBecause("Catalog"));
        ObjectStore::save("Catalog", {{"v", 2}});
        EXPECT_EQ(ObjectStore::load("Catalog", nullptr)["v"], 2);
        for (auto& n : filesIn(dataDir.path()))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        // Frees the name for the next blocker. The flush in filesIn() has already finished the
        // save, so no late write can bring the file back.
        fs::remove(at);
    }
}

TEST_F(Store, ALinkToADocumentIsReadThrough) {
    writeRaw(dataDir.path() / "elsewhere", R"({"v": 3})");
    fs::create_symlink(dataDir.path() / "elsewhere", dataDir.path() / "Catalog");
    EXPECT_EQ(ObjectStore::load("Catalog", nullptr)["v"], 3);
    EXPECT_FALSE(ObjectStore::heldBecause("Catalog"));
}

TEST_F(Store, TemporariesAreNewFilesThatNoPlantedLinkRedirects) {
    // Links at the names earlier versions used, pointing at a file of the user's.
    const fs::path victim = dataDir.path() / "victim";
    writeRaw(victim, "precious");
    for (int serial = 0; serial < 4; ++serial)
        fs::create_symlink(victim, dataDir.path() / ("Catalog.tmp-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(serial)));
    // Four saves for four planted names: if temporaries were still named by process id and serial
    // and opened through a link, one of these would write into the victim.
    for (int i = 0; i < 4; ++i)
        ObjectStore::save("Catalog", {{"v", i}});
    ObjectStoreWriter::flush();
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    // Checked without following links: renaming a planted link into place would leave Catalog as a
    // link to the victim.
    EXPECT_EQ(fs::symlink_status(dataDir.path() / "Catalog").type(), fs::file_type::regular);
}

TEST_F(Store, LeftoverTemporariesOfEarlierRunsAreRemovedAndNothingElse) {
    const fs::path d = dataDir.path();
    writeRaw(d / "victim", "precious");
    // The suffixes that count as ours: six characters, or two numbers joined by a dash.
    const std::vector<std::string> ours = {"Catalog.tmp-Ab3dE9", "GameSettings.tmp-4242-0",
                                           "100001.wav.tmp-zzzzzz"};
    for (const auto& n : ours)
        writeRaw(d / n, "half");
    fs::create_symlink(d / "victim", d / "Catalog.tmp-1-7");
    // Near misses that must stay: eight characters, one number without a second, and an empty
    // suffix, besides two names with no suffix at all.
    const std::vector<std::string> others = {"Catalog.tmp-toolong1", "Catalog.tmp-12", "notes.txt",
                                             "Catalog.tmp-", "victim"};
    // victim exists already and must keep its text, which is compared at the end.
    for (const auto& n : others)
        if (!fs::exists(d / n)) writeRaw(d / n, "keep");
    fs::create_directory(d / "folder.tmp-abcdef");

    // Three files and the link make 4. The link itself is removed, not its target, and the folder
    // is not counted although its name fits.
    EXPECT_EQ(removeLeftoverTemporaries(d), 4);
    auto left = filesIn(d);
    for (const auto& n : ours)
        EXPECT_EQ(left.count(n), 0u) << n;
    EXPECT_EQ(left.count("Catalog.tmp-1-7"), 0u);
    for (const auto& n : others)
        EXPECT_EQ(left.count(n), 1u) << n;
    EXPECT_EQ(left.count("folder.tmp-abcdef"), 1u);
    std::ifstream in(d / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    EXPECT_EQ(removeLeftoverTemporaries(d / "missing"), 0);
}

TEST_F(Store, FullDiskFailsTheSaveAndKeepsTheOldDocument) {
    ObjectStore::save("Catalog", {{"v", std::string(200, 'a')}});
    // The comparison below needs the bytes on disk, not a save that is still waiting.
    ObjectStoreWriter::flush();
    const std::string before = [&] {
        std::ifstream in(dataDir.path() / "Catalog");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // No room, one byte and a part of the document: the text alone takes 300 bytes, so each of
    // these runs out, at a different point of the write.
    for (std::size_t space : {0, 1, 100}) {
        SCOPED_TRACE(space);
        simulateDiskSpace(space);
        try {
            // Unlike a failed rename, lack of space is reported by save() itself.
            ObjectStore::save("Catalog", {{"v", std::string(300, 'b')}});
            // ADD_FAILURE does not leave the test, so the space limit is still lifted below.
            ADD_FAILURE() << "the save went through";
        } catch (const StoreIoError& e) {
            EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos);
        }
        simulateDiskSpace(std::nullopt);
        std::ifstream in(dataDir.path() / "Catalog");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
        for (auto& n : filesIn(dataDir.path()))
            EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    }
    ObjectStore::save("Catalog", {{"v", 2}});
    EXPECT_EQ(ObjectStore::load("Catalog", nullptr)["v"], 2);
}
