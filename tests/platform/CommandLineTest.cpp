/*
 * Checks how the command line is split between the program's own options and the arguments passed
 * on to headless mode, and the exact error text for input it refuses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/CommandLine.h"

namespace {
// Puts a program name in front, since argv[0] is not an option and the cases list only what
// follows it.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "soundalike");
    return CommandLine::parse(static_cast<int>(args.size()), args.data());
}
} // namespace

TEST(CommandLine, ReadsOptionsAndHandsTheRestToHeadless) {
    auto c = parse({"--fullscreen", "--data-dir", "/tmp/d", "--stats=s.txt"});
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(c.fullscreen);
    EXPECT_EQ(c.dataDir, "/tmp/d");
    EXPECT_EQ(c.statsFile, "s.txt");

    // Options before --headless are the program's own and those after it are passed on untouched,
    // so the later "--data-dir x" does not replace /tmp/d.
    c = parse({"--data-dir=/tmp/d", "--headless", "--script", "f.txt", "--data-dir", "x"});
    EXPECT_TRUE(c.error.empty()) << c.error;
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.dataDir, "/tmp/d");
    EXPECT_EQ(c.headlessArgs, (std::vector<std::string>{"--script", "f.txt", "--data-dir", "x"}));

    c = parse({"--ui-map", "a", "--ui-map=b"});
    EXPECT_EQ(c.uiMapFile, "b") << "the last one counts";
}

TEST(CommandLine, RejectsWhatItCannotUnderstand) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--data-dir"}, "--data-dir: 1 required TEXT missing"},
        {{"--data-dir", ""}, "--data-dir needs a non-empty value"},
        {{"--fullscreen=yes"}, "fullscreen was given a disallowed flag override"},
        {{"--data-dir="}, "--data-dir: 1 required TEXT missing"},
        {{"--fulscreen"}, "The following argument was not expected: --fulscreen"},
        {{"game.wav"}, "unexpected argument 'game.wav'"},
        // After "--" nothing is an option, not even --headless.
        {{"--", "--headless"}, "unexpected argument '--headless'"},
    };
    // The messages are compared in full, so a change of wording fails here too.
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.args).error, c.error);
}
