/*
 * Runs the game without a window in one of three modes: a script, a random walk or a listing of
 * the controls. The options are checked first, then the data folder is chosen, locked and only
 * then opened by the engine, because the lock and the scene both depend on the folder being
 * settled. The engine lives in an inner block so that it is gone before a finished walk's folder
 * is deleted. The result is the exit status: 2 for bad options, 1 for a failed start, script or
 * walk, 0 otherwise.
 */
#include "app/headless/Headless.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "app/headless/Invariants.h"
#include "app/headless/Monkey.h"
#include "app/headless/ScriptFile.h"
#include "app/headless/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Microphone.h"
#include "engine/ObjectStoreLock.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "scene/GameScene.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "Usage: soundalike --headless --script=FILE [--check] [--data-dir=DIR] [--seed=N]\n"
    "       soundalike --headless --monkey=ACTIONS [--seed=N] [--data-dir=DIR] [--replay=FILE]\n"
    "       soundalike --headless --dump-scene [--data-dir=DIR]\n";

struct Options {
    std::string script;
    bool dumpScene = false;
    bool check = false;
    long monkey = 0;
    std::string replay;
    unsigned long seed = 1;
    std::string dataDir; // empty: the default folder
};

// std::stoul would accept a minus sign and wrap the number round, so that is refused first.
// Comparing used with the length refuses trailing text: "12x" stops after 2 of 3 characters. A
// number too large for unsigned long throws and gives false. out may have been written even when
// the result is false, so use it only after true.
bool wholeNumber(const std::string& v, unsigned long& out) {
    if (v.empty() || v[0] == '-') return false;
    try {
        size_t used = 0;
        out = std::stoul(v, &used);
        return used == v.size();
    } catch (const std::exception&) {
        return false;
    }
}

// The options by the rules of the window's command line (--option=VALUE, --): CLI11.
bool parse(int argc, char** argv, Options& o, std::string& error) {
    CLI::App app{"", "soundalike --headless"};
    app.set_help_flag();
    // The last of a repeated option counts; a flag takes no value (--json=yes is refused).
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.option_defaults()->disable_flag_override();
    bool headless = false;
    // Both numbers are taken as text so that wholeNumber decides what counts as one and the
    // messages below are used.
    std::string seed, monkey;
    std::vector<std::string> extra;
    app.add_flag("--headless", headless);
    app.add_flag("--dump-scene", o.dumpScene);
    app.add_flag("--check", o.check);
    auto* script = app.add_option("--script", o.script);
    app.add_option("--replay", o.replay);
    auto* seedOption = app.add_option("--seed", seed);
    auto* monkeyOption = app.add_option("--monkey", monkey);
    auto* dataDir = app.add_option("--data-dir", o.dataDir);
    app.add_option("arguments", extra);
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    std::reverse(args.begin(), args.end()); // CLI11 takes them last first
    try {
        app.parse(args);
    } catch (const CLI::ParseError& e) {
        error = e.what();
        return false;
    }
    if (!extra.empty()) {
        error = "unexpected argument " + headless::excerpt(extra.front());
        return false;
    }
    for (auto* opt : {script, dataDir})
        if (opt->count() > 0 && opt->as<std::string>().empty()) {
            error = opt->get_name() + " needs a non-empty value";
            return false;
        }
    unsigned long n = 0;
    if (seedOption->count() > 0) {
        if (!wholeNumber(seed, n)) {
            error = "--seed needs a whole number";
            return false;
        }
        o.seed = n;
    }
    if (monkeyOption->count() > 0) {
        // Zero is refused here because o.monkey == 0 means that no walk was asked for. The upper
        // limit also keeps the cast to long in range.
        if (!wholeNumber(monkey, n) || n == 0 || n > 100000000) {
            error = "--monkey needs a whole number of actions";
            return false;
        }
        o.monkey = static_cast<long>(n);
    }
    // Each mode asked for adds one: --script=a.txt with --dump-scene gives 1 + 1 + 0 = 2 and is
    // refused, as is 0 when none is named.
    const int modes = !o.script.empty() + o.dumpScene + (o.monkey > 0);
    if (modes != 1) {
        error = "--headless needs one of --script FILE, --monkey ACTIONS or --dump-scene";
        return false;
    }
    if (o.check && o.script.empty()) {
        error = "--check goes with --script";
        return false;
    }
    return true;
}

// A fresh folder for a walk that was given none: the walker never plays with the user's own
// catalog and recordings.
fs::path freshDataDir() {
    std::string pattern = (fs::temp_directory_path() / "soundalike-monkey-XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself, so pattern holds the real folder name
    // afterwards. An empty path tells the caller that no folder could be made.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

// Plays text, which was already read from the script file; options.script serves only for messages
// and for the folder handed to the runner. A line that cannot be carried out and a broken
// invariant both arrive as a ScriptError, so either one ends the script at that line with status
// 1.
int runScript(engine::Engine& engine, const Options& options, const std::string& text) {
    std::istringstream script(text);
    try {
        headless::ScriptRunner runner(engine, std::cout,
                                      std::filesystem::path(options.script).parent_path());
        std::unique_ptr<headless::Invariants> invariants;
        if (options.check) {
            invariants =
                std::make_unique<headless::Invariants>(engine, engine::Paths::persistentDataPath());
            // The press is noted before the check, so the time allowed to the guard flags counts
            // from this line and not from an earlier press.
            runner.afterLine = [&](const std::string& line, int lineNo) {
                if (headless::isPress(line)) invariants->pressed();
                if (auto broken = invariants->broken(); !broken.empty())
                    throw headless::ScriptError("line " + std::to_string(lineNo) + " (" +
                                                headless::excerpt(line) + "): " + broken);
            };
        }
        runner.run(script);
    } catch (const headless::ScriptError& e) {
        std::cerr << "soundalike: " << options.script << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int runHeadless(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        std::cerr << "soundalike: " << error << "\n" << kUsage;
        return 2;
    }
    const bool dataDirGiven = !options.dataDir.empty();
    if (dataDirGiven) engine::Paths::setDataDir(options.dataDir);
    std::string script;
    // The script is read before the folder is locked and the engine is built, so an unreadable
    // file ends the run early.
    if (!options.script.empty() && !headless::readScriptFile(options.script, script, error)) {
        std::cerr << "soundalike: " << error << "\n";
        return 1;
    }
    fs::path walkDir;
    if (options.monkey > 0 && !dataDirGiven) {
        walkDir = freshDataDir();
        if (walkDir.empty()) {
            std::cerr << "soundalike: cannot make a data folder for the walk\n";
            return 1;
        }
        engine::Paths::setDataDir(walkDir);
        engine::Paths::setStateDir(walkDir); // its log goes with it
    }

    // A second copy on the same folder would write over the first one's saves.
    engine::ObjectStoreLock lock(engine::Paths::persistentDataPath());
    // The lock object lives until this function returns, so the folder stays held through the
    // cleanup at the end too.
    if (lock.takenByAnother()) {
        std::cerr << "soundalike: " << lock.message() << "\n";
        return 1;
    }
    engine::Log::setConsoleLevel(engine::LogLevel::Warning);
    // Seeding comes before the scene is built, so that draws made while building it repeat with
    // the same seed as well.
    engine::Random::seed(options.seed);
    int status = 0;
    fs::path defaultReplay;
    {
        engine::Engine engine;
        // No device here: the microphone hears silence until a script feeds it.
        engine::Microphone::setSource(std::make_shared<engine::ScriptedMicrophone>());
        buildGameScene(engine);
        engine.frame(1.0f / 60.0f); // the start-up step

        if (options.dumpScene) {
            std::cout << headless::dumpScene(engine);
            return 0;
        }
        if (options.monkey > 0) {
            headless::MonkeyOptions walk;
            walk.actions = options.monkey;
            walk.seed = options.seed;
            walk.dataDir = engine::Paths::persistentDataPath();
            if (options.replay.empty())
                defaultReplay = "monkey-seed-" + std::to_string(options.seed) + ".txt";
            // defaultReplay is set only when the name was made up here, for example
            // monkey-seed-7.txt for seed 7. That is how the cleanup below tells it from a file
            // named with --replay, which stays.
            walk.replayFile = options.replay.empty() ? defaultReplay : fs::path(options.replay);
            status = headless::runMonkey(engine, walk, std::cout, std::cerr);
        } else {
            status = runScript(engine, options, script);
        }
    }
    // A clean walk leaves nothing behind but the walk asked for with --replay; a failed one
    // keeps its script and its data folder for a look.
    if (status == 0) {
        // With an error code these calls report a failure instead of throwing, so leftovers that
        // cannot be removed do not change the status.
        std::error_code ec;
        if (!walkDir.empty()) fs::remove_all(walkDir, ec);
        if (!defaultReplay.empty()) fs::remove(defaultReplay, ec);
    }
    return status;
}
