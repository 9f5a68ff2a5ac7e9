#include <fstream>
#include <thread>

#include "engine/Log.h"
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
