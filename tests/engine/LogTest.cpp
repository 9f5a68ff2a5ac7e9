#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

#include "engine/CrashReport.h"
#include "engine/Guarded.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "support/EngineFixture.h"

using namespace engine;

using LogSinks = EngineFixture;

TEST_F(LogSinks, MainThreadSubscribersSeeOnlyMainThreadEntriesInOrder) {
    std::vector<std::string> seen;
    int id = Log::subscribe([&](LogLevel l, const std::string& m, const std::string&) {
        seen.push_back(std::string(levelName(l)) + " " + m);
        if (m == "first") Log::info("logged by a subscriber");
    });
    Log::warning("first");
    Log::error("second");
    std::thread([] { Log::error("from a worker"); }).join();
    advance(1.0 / 60);
    Log::unsubscribe(id);
    Log::info("after unsubscribe");
    EXPECT_EQ(seen, (std::vector<std::string>{"warning first", "info logged by a subscriber",
                                              "error second"}));
    // The all-threads capture of the fixture got the worker's entry at the frame.
    EXPECT_TRUE(log.has(LogLevel::Error, "from a worker"));
}

TEST_F(LogSinks, FileSinkWritesInTheDataFolder) {
    Log::error("written to the file");
    std::ifstream in(dataDir.path() / "soundalike.log");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("[error] written to the file"), std::string::npos);
}

namespace {
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}
} // namespace

// A link planted at a log's name, or at the reports' folder, must not carry the game's writes
// out of its folder; a FIFO there must not hold the start.
TEST_F(LogSinks, TheLogsFollowNoPlantedLinkAndOpenNoFifo) {
    namespace fs = std::filesystem;
    TempDir outside;
    const fs::path target = outside.path() / "victim";
    std::ofstream(target) << "kept\n";
    const fs::path state = Paths::statePath();

    fs::create_symlink(target, state / "other.log");
    EXPECT_FALSE(Log::openFile(state / "other.log"));
    Log::error("not for the victim");

    ASSERT_EQ(::mkfifo((state / "fifo.log").c_str(), 0600), 0);
    EXPECT_FALSE(Log::openFile(state / "fifo.log")) << "a FIFO is no log file";

    fs::create_symlink(target, Analytics::file());
    Analytics::event("startgame");

    fs::create_symlink(outside.path(), CrashReport::folder());
    guarded("StartGame", [] { throw std::runtime_error("a report for no one"); });

    EXPECT_EQ(slurp(target), "kept\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside.path()), fs::directory_iterator()), 1)
        << "no report was written through the link";
    EXPECT_TRUE(Log::openFile(state / "soundalike.log")) << "a plain file opens again";
}

TEST_F(LogSinks, UsageEventsAreRotatedLikeTheLog) {
    const auto file = Analytics::file();
    std::ofstream(file) << std::string(kMaxLogBytes + 1, 'x');
    Analytics::event("start");
    auto old = file;
    old += ".1";
    EXPECT_EQ(std::filesystem::file_size(old), kMaxLogBytes + 1);
    EXPECT_EQ(slurp(file).substr(20), " start\n");
}

// Earlier versions wrote their logs into the data folder: the first start moves them.
TEST(OldLogs, AreMovedFromTheDataFolderToTheStateFolder) {
    namespace fs = std::filesystem;
    TempDir data, state;
    std::ofstream(data.path() / "soundalike.log") << "[info] an old entry\n";
    std::ofstream(data.path() / "usage-events.log") << "2026-12-01T10:00:00Z start\n";
    fs::create_directory(data.path() / "crash-reports");
    std::ofstream(data.path() / "crash-reports" / "crash-1.json") << "{}";
    std::ofstream(data.path() / "Catalog") << "{}";
    Paths::setDataDir(data.path());
    Paths::setStateDir(state.path());
    {
        Engine engine;
        Log::info("a new entry");
    }
    Paths::setDataDir({});
    Paths::setStateDir({});
    EXPECT_EQ(slurp(state.path() / "soundalike.log").rfind("[info] an old entry\n", 0), 0u);
    EXPECT_NE(slurp(state.path() / "soundalike.log").find("a new entry"), std::string::npos);
    EXPECT_EQ(slurp(state.path() / "usage-events.log"), "2026-12-01T10:00:00Z start\n");
    EXPECT_TRUE(fs::exists(state.path() / "crash-reports" / "crash-1.json"));
    for (const char* gone : {"soundalike.log", "usage-events.log", "crash-reports"})
        EXPECT_FALSE(fs::exists(data.path() / gone)) << gone;
    EXPECT_TRUE(fs::exists(data.path() / "Catalog")) << "the documents stay";
}

// A detached read thread may log while the process exits, after the statics of main's
// translation units are gone: the log's own state outlives them. The helper logs from an
// exit handler that runs after every static made in main was destroyed.
TEST(LogLifetime, AnEntryLoggedAfterMainReturnedStillReachesTheFile) {
    TempDir dir;
    const auto file = dir.path() / "late.log";
    const std::string cmd =
        std::string("'") + SOUNDALIKE_LOG_AFTER_EXIT + "' '" + file.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string all = slurp(file);
    EXPECT_NE(all.find("[error] logged in main"), std::string::npos) << all;
    EXPECT_NE(all.find("[error] logged after main returned"), std::string::npos) << all;
}
