#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace {
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "soundalike");
    return CommandLine::parse(static_cast<int>(args.size()), args.data());
}
} // namespace

TEST(CommandLine, ReadsOptionsAndHandsTheRestToHeadless) {
    auto c = parse({"--fullscreen", "--data-dir", "/tmp/d", "--stats", "s.txt"});
    EXPECT_TRUE(c.error.empty());
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.dataDir, "/tmp/d");
    EXPECT_EQ(c.statsFile, "s.txt");

    c = parse({"--data-dir", "/tmp/d", "--headless", "--script", "f.txt", "--data-dir", "x"});
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.dataDir, "/tmp/d");
    EXPECT_EQ(c.headlessArgs, (std::vector<std::string>{"--script", "f.txt", "--data-dir", "x"}));
}

TEST(CommandLine, RejectsWhatItCannotUnderstand) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a non-empty value"},
        {{"--fulscreen"}, "unknown option '--fulscreen'"},
        {{"game.wav"}, "unknown option 'game.wav'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.args).error, c.error);
}
