#include <fstream>
#include <set>

#include "engine/ObjectStore.h"
#include "support/EngineFixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}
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
    // The rename cannot replace a folder: the write fails after the temporary was made.
    fs::create_directory(dataDir.path() / "Blocked");
    fs::create_directory(dataDir.path() / "Blocked" / "inside");
    EXPECT_THROW(ObjectStore::save("Blocked", {{"v", 2}}), StoreIoError);
    for (auto& n : filesIn(dataDir.path()))
        EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    EXPECT_EQ(ObjectStore::load("GameSettings", nullptr)["v"], 1);
}

TEST_F(Store, UndecodableDocumentIsMovedAsideNotLost) {
    const std::vector<std::string> bad = {"{\"v\": 1", "", "\x01\x02 binary"};
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        writeRaw(dataDir.path() / "Catalog", text);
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
    EXPECT_EQ(contents, std::set<std::string>(bad.begin(), bad.end()));
}

TEST_F(Store, TypedLoadTreatsATypeMismatchAsUndecodable) {
    writeRaw(dataDir.path() / "Numbers", "{\"not\": \"a list\"}");
    auto v = ObjectStore::loadAs<std::vector<int>>("Numbers", {7});
    EXPECT_EQ(v, (std::vector<int>{7}));
    EXPECT_FALSE(ObjectStore::exists("Numbers"));
}

TEST_F(Store, InvalidUtf8IsStoredReplacedNotRefused) {
    ObjectStore::save("Catalog", {{"catName", "Caf\xE9"}}); // Latin-1 byte, not UTF-8
    EXPECT_EQ(ObjectStore::load("Catalog", nullptr)["catName"], "Caf\xEF\xBF\xBD");
}

TEST_F(Store, KeysAreNeverPaths) {
    for (std::string key : {"../x", "a/b", "", ".hidden", "/etc/passwd"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(ObjectStore::save(key, 1), std::invalid_argument);
    }
}
