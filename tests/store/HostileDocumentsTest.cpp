/*
 * Starts the game on documents that are nested too deep, hold the wrong kind of value or are too
 * large, and checks that each is refused, kept aside unchanged and replaced by a default one. Both
 * tests walk a table of cases in one data directory: restart(), plant the document, clear the log,
 * startUp(), then check the log, the copy and the new document. Each case deletes its copy at the
 * end, because the next one expects to find exactly one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/ObjectStore.h"
#include "engine/ObjectStoreWriter.h"
#include "state/Subsection.h"
#include "support/StoreFixture.h"

using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// A value nested `depth` brackets deep: [[[...0...]]].
std::string nested(int depth) {
    return std::string(std::size_t(depth), '[') + "0" + std::string(std::size_t(depth), ']');
}

// The files the store kept aside for `key`, with their bytes.
std::vector<std::string> keptAside(const fs::path& dir, const std::string& key) {
    std::vector<std::string> kept;
    // The suffix is part of the prefix searched for, so the live document named `key` does not
    // match. The results are full paths, which the callers use to read, measure and delete the
    // copies.
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().filename().string().rfind(key + ".unreadable-", 0) == 0)
            kept.push_back(f.path().string());
    return kept;
}

// Every log entry is short: no diagnostic repeats the hostile value.
std::size_t longestLogEntry(const LogCapture& log) {
    // Message and detail are added up, so a long value is noticed in either. An empty log gives 0.
    std::size_t longest = 0;
    for (const auto& e : log.entries())
        longest = std::max(longest, e.message.size() + e.detail.size());
    return longest;
}

} // namespace

class HostileDocuments : public StoreFixture {};

TEST_F(HostileDocuments, AValueNestedAHundredThousandDeepIsKeptAsideInEveryMember) {
    constexpr int kDepth = 100000;
    const std::string deep = nested(kDepth);
    // 100001 zeros side by side: about as long as the deep value, but only one level deep once it
    // is put in brackets.
    std::string wide = "0";
    for (int i = 0; i < kDepth; ++i)
        wide += ",0";
    const std::string question = R"({"soundName":"Owl","uniqueID":100})";
    // Gives the category a valid name and colour, so that the member passed in is the only thing
    // wrong with the document.
    const auto inCategory = [&](const std::string& members) {
        return R"({"catalogGame":[{"catName":"Birds","catColor":{"r":1,"g":0,"b":0,"a":1},)" +
               members + "}]}";
    };
    struct Case {
        const char* key;
        // Only a label for the trace; the document alone decides what is tested.
        const char* member;
        std::string document;
    };
    // The unread stringVar1 shows that depth counts anywhere in a document, not just in members
    // the game uses. The value 90 levels deep is within the limit and is refused because an array
    // is no accuracy.
    const std::vector<Case> cases = {
        {"GameSettings", "uniqueID", R"({"uniqueID":)" + deep + "}"},
        {"GameSettings", "settingsVersion", R"({"settingsVersion":)" + deep + "}"},
        {"GameSettings", "accuracy", R"({"accuracy":)" + deep + "}"},
        {"GameSettings", "boolVar1", R"({"boolVar1":)" + deep + "}"},
        {"GameSettings", "floatVar1", R"({"floatVar1":)" + deep + "}"},
        {"GameSettings", "stringVar1 (never read)", R"({"accuracy":2,"stringVar1":)" + deep + "}"},
        {"GameSettings", "the whole document", deep},
        // Wide or long values are named by their kind, never printed whole.
        {"GameSettings", "uniqueID, wide", R"({"uniqueID":[)" + wide + "]}"},
        {"GameSettings", "floatVar1, long", R"({"floatVar1":")" + std::string(100000, 'x') + "\"}"},
        {"GameSettings", "accuracy, deep but allowed", R"({"accuracy":)" + nested(90) + "}"},
        {"Catalog", "catalogGame", R"({"catalogGame":)" + deep + "}"},
        {"Catalog", "catName", R"({"catalogGame":[{"catName":)" + deep + "}]}"},
        {"Catalog", "catColor", R"({"catalogGame":[{"catName":"Birds","catColor":)" + deep + "}]}"},
        {"Catalog", "catColor.r",
         R"({"catalogGame":[{"catName":"Birds","catColor":{"r":)" + deep + "}}]}"},
        {"Catalog", "questionList", inCategory(R"("questionList":)" + deep)},
        {"Catalog", "soundName", inCategory(R"("questionList":[{"soundName":)" + deep + "}]")},
        {"Catalog", "uniqueID",
         inCategory(R"("questionList":[{"soundName":"Owl","uniqueID":)" + deep + "}]")},
        {"Catalog", "a question", inCategory(R"("questionList":[)" + question + "," + deep + "]")},
        {"Catalog", "objects in objects",
         [] {
             // Nests objects instead of arrays: {"a":{"a":...0...}}. kDepth is constexpr, so the
             // lambda can use it without capturing it.
             std::string s;
             for (int i = 0; i < kDepth; ++i)
                 s += R"({"a":)";
             return R"({"catalogGame":[{"catName":)" + s + "0" + std::string(kDepth, '}') + "}]}";
         }()},
    };
    // The first start stores both documents, so each case spoils one while the other stays valid.
    startUp();
    waitForSounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.member);
        restart();
        writeDocument(c.key, c.document);
        // Cleared after the document is planted, so the checks below see only what this start
        // logs.
        log.clear();
        const auto catalog = startUp();
        EXPECT_TRUE(log.has(LogLevel::Error, std::string(c.key) + " cannot be decoded"));
        // An empty log would pass this too; the check above makes sure that the refusal was
        // logged.
        EXPECT_LT(longestLogEntry(log), 1000u);
        // The hostile file is kept aside as it was, and the game starts from its defaults.
        const auto kept = keptAside(dataDir.path(), c.key);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(fileBytes(kept[0]), c.document);
        fs::remove(kept[0]);
        // One refused document carries accuracy 2, which is Detailed. Standard here means that
        // nothing was taken over from it.
        EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Standard);
        if (std::string(c.key) == "Catalog") {
            EXPECT_EQ(namesOf(catalog), (Names{{"Animals", {100, 101}}, {"Machines", {102}}}));
        }
        EXPECT_TRUE(readDocument(c.key).is_object());
        waitForSounds();
    }
}

TEST_F(HostileDocuments, ADocumentOverSixteenMegabytesIsKeptAsideUnreadWithItsSizeNamed) {
    startUp();
    waitForSounds();
    // A settings document of valid JSON just over the limit, and a catalog of 3 GB (sparse,
    // so the test costs no disk): neither is read into memory.
    struct Case {
        const char* key;
        // Works on the path directly, since a 3 GB document could not sensibly be passed as a
        // string.
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"GameSettings",
         [](const fs::path& p) {
             // The text around the letters adds 30 bytes to the 16 MB, so this is just over the
             // limit. The temporary stream closes the file at the end of the statement.
             std::ofstream(p) << R"({"accuracy":2,"stringVar1":")"
                              << std::string(16 * 1024 * 1024, 'a') << "\"}";
         }},
        {"Catalog",
         [](const fs::path& p) {
             // Creates the empty file that resize_file needs. With parentheses this would declare
             // a variable named p instead.
             std::ofstream{p};
             // The shift is done in 64 bits, as 3 << 30 does not fit an int.
             fs::resize_file(p, 3ull << 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        restart();
        c.make(dataDir.path() / c.key);
        // Measured before startUp(), which moves the file away.
        const auto size = fs::file_size(dataDir.path() / c.key);
        log.clear();
        const auto catalog = startUp();
        EXPECT_TRUE(log.has(LogLevel::Error, std::string(c.key) + " cannot be decoded"));
        char megabytes[32];
        // 1 << 20 bytes make one MB here, so the catalog is reported as 3072.0 MB and the settings
        // as 16.0 MB.
        std::snprintf(megabytes, sizeof megabytes, "it is %.1f MB", double(size) / (1 << 20));
        EXPECT_TRUE(log.has(LogLevel::Error, megabytes)) << megabytes;
        const auto kept = keptAside(dataDir.path(), c.key);
        ASSERT_EQ(kept.size(), 1u);
        // Only the size is compared, so the test does not read 3 GB either.
        EXPECT_EQ(fs::file_size(kept[0]), size);
        fs::remove(kept[0]);
        EXPECT_EQ(Globals::accuracy, Globals::Accuracy::Standard);
        EXPECT_EQ(catalog.size(), 2u);
        // Saves are written on another thread, so wait for them before measuring the file on disk.
        engine::ObjectStoreWriter::flush();
        // The planted files are far larger, so a small one here must be the newly written default.
        EXPECT_LT(fs::file_size(dataDir.path() / c.key), 4096u);
        waitForSounds();
    }
}
