/*
 * Sorts the arguments of the windowed game into a CommandLine and leaves acting on them to the
 * caller: nothing is printed here, and a mistake comes back as text in error. The list is first
 * cut at --headless; what follows it is stored unread, and only the part before it goes through
 * CLI11, which writes straight into the fields of the result. A headless request can therefore
 * still carry an error from the options before it, so error has to be looked at as well as
 * headless.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <string_view>

const char* const kUsage = R"(Usage: soundalike [OPTION]...
  or:  soundalike --headless --script=FILE [--check] [--seed=N] [--data-dir=DIR]
  or:  soundalike --headless --monkey=ACTIONS [--seed=N] [--replay=FILE] [--data-dir=DIR]
  or:  soundalike --headless --dump-scene [--data-dir=DIR]
Play Soundalike, the party game of imitated sounds: the game plays a sound, every player
imitates it into the microphone, and the game scores how close each one came.

  --data-dir=DIR     keep the catalog, settings and recordings in DIR
                     (default $SOUNDALIKE_DATA_DIR, else $XDG_DATA_HOME/soundalike)
  --fullscreen       start in full screen (F11 switches at any time)
  --list-devices     print the audio output and capture devices and exit
  -h, --help         display this help and exit
      --version      output version information and exit

Without a window (a clock that runs as fast as the machine allows):
  --headless         play the game without a window, driven by one of:
  --script=FILE      the actions of FILE, one a line (see the README)
  --check            after every line of the script, check what must always hold
  --monkey=ACTIONS   that many random presses, typed texts and waits, checked after each
  --replay=FILE      where the walk is written (default monkey-seed-N.txt)
  --seed=N           the seed of the random draws (default 1)
  --dump-scene       list every control with the operation it calls

Options for tests and measurements:
  --screenshot-dir=DIR  F12 saves a PNG picture of the window into DIR
  --ui-map=FILE         keep FILE listing the shown controls with their screen boxes
  --stats=FILE          write frame timings to FILE at exit

A mandatory argument of a long option may follow it as --option=VALUE or as the next
argument; -- ends the options.

Exit status: 0 when the game ends normally, 1 when it cannot start (no display, no
OpenGL 3.3) or a script fails, 2 for a bad command line.
)";

namespace {

// CLI11's reason, as one line.
std::string reason(const CLI::ParseError& e) {
    std::string what = e.what();
    if (!what.empty() && what.back() == '\n') what.pop_back();
    return what;
}

} // namespace

CommandLine CommandLine::parse(int argc, const char* const* argv) {
    CommandLine c;
    // Everything from --headless on goes to the headless runner, which reads its own options
    // by the same rules; "--" before it ends the options here.
    const char* const* end = argv + argc;
    // The search stops at whichever of the two comes first and starts after the program name (min
    // keeps it in range when argc is 0). For "--fullscreen --headless --seed=3" the front part is
    // --fullscreen and headlessArgs holds --seed=3. For "-- --headless" it stops at --, so
    // --headless stays an ordinary argument and is refused below as unexpected.
    const auto headless = std::find_if(argv + std::min(argc, 1), end, [](const char* a) {
        return std::string_view(a) == "--headless" || std::string_view(a) == "--";
    });
    if (headless != end && std::string_view(*headless) == "--headless") {
        c.headless = true;
        c.headlessArgs.assign(headless + 1, end);
        end = headless;
    }

    CLI::App app{"", "soundalike"};
    // Called without a name, this removes CLI11's built-in help flag, which would end the parse
    // with an exception; -h is then free to be a plain flag.
    app.set_help_flag();
    // The last of a repeated option counts; a flag takes no value (--json=yes is refused).
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.option_defaults()->disable_flag_override();
    app.add_flag("-h,--help", c.help);
    app.add_flag("--version", c.version);
    app.add_flag("--fullscreen", c.fullscreen);
    app.add_flag("--list-devices", c.listDevices);
    auto* dataDir = app.add_option("--data-dir", c.dataDir);
    auto* screenshots = app.add_option("--screenshot-dir", c.screenshotDir);
    auto* uiMap = app.add_option("--ui-map", c.uiMapFile);
    auto* stats = app.add_option("--stats", c.statsFile);
    // Stray words are collected here so that they get the message below instead of CLI11's own.
    std::vector<std::string> extra;
    app.add_option("arguments", extra);
    std::vector<std::string> args(argv + std::min(argc, 1), end);
    std::reverse(args.begin(), args.end()); // CLI11 takes them last first
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        c.error = reason(e);
        return c;
    }
    if (!extra.empty()) {
        c.error = "unexpected argument '" + extra.front() + "'";
        return c;
    }
    // An empty value would look the same as an option not given, so count() tells the two apart
    // and the empty one is refused.
    for (auto* o : {dataDir, screenshots, uiMap, stats})
        if (o->count() > 0 && o->as<std::string>().empty())
            c.error = o->get_name() + " needs a non-empty value";
    return c;
}
