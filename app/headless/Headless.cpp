#include "app/headless/Headless.h"

#include <cstdlib>
#include <cstring>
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
#include "engine/Paths.h"
#include "engine/Random.h"
#include "scene/GameScene.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: soundalike --headless --script FILE [--check] [--data-dir DIR] [--seed N]\n"
    "       soundalike --headless --monkey ACTIONS [--seed N] [--data-dir DIR] [--replay FILE]\n"
    "       soundalike --headless --dump-scene [--data-dir DIR]\n";

struct Options {
    std::string script;
    bool dumpScene = false;
    bool check = false;
    long monkey = 0;
    std::string replay;
    unsigned long seed = 1;
};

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

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--headless") continue;
        if (a == "--dump-scene") {
            o.dumpScene = true;
        } else if (a == "--check") {
            o.check = true;
        } else if ((a == "--script" || a == "--seed" || a == "--monkey" || a == "--replay") &&
                   i + 1 < argc) {
            const std::string v = argv[++i];
            unsigned long n = 0;
            if (a == "--script") {
                o.script = v;
            } else if (a == "--replay") {
                o.replay = v;
            } else if (!wholeNumber(v, n) || (a == "--monkey" && (n == 0 || n > 100000000))) {
                error = a + " needs a whole number" + (a == "--monkey" ? " of actions" : "");
                return false;
            } else if (a == "--seed") {
                o.seed = n;
            } else {
                o.monkey = static_cast<long>(n);
            }
        } else {
            error = "unknown or incomplete option " + headless::excerpt(a);
            return false;
        }
    }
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

bool hasDataDir(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--data-dir") == 0 ||
            std::strncmp(argv[i], "--data-dir=", 11) == 0)
            return true;
    return false;
}

// A fresh folder for a walk that was given none: the walker never plays with the user's own
// catalog and recordings.
fs::path freshDataDir() {
    std::string pattern = (fs::temp_directory_path() / "soundalike-monkey-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

int runScript(engine::Engine& engine, const Options& options, const std::string& text) {
    std::istringstream script(text);
    try {
        headless::ScriptRunner runner(engine, std::cout,
                                      std::filesystem::path(options.script).parent_path());
        std::unique_ptr<headless::Invariants> invariants;
        if (options.check) {
            invariants =
                std::make_unique<headless::Invariants>(engine, engine::Paths::persistentDataPath());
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
    const bool dataDirGiven = hasDataDir(argc, argv);
    if (!engine::Paths::parseArgs(argc, argv)) {
        std::cerr << "soundalike: --data-dir needs a folder\n" << kUsage;
        return 2;
    }
    Options options;
    std::string error;
    if (!parse(argc, argv, options, error)) {
        std::cerr << "soundalike: " << error << "\n" << kUsage;
        return 2;
    }
    std::string script;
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

    engine::Log::setConsoleLevel(engine::LogLevel::Warning);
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
            walk.replayFile = options.replay.empty() ? defaultReplay : fs::path(options.replay);
            status = headless::runMonkey(engine, walk, std::cout, std::cerr);
        } else {
            status = runScript(engine, options, script);
        }
    }
    // A clean walk leaves nothing behind but the walk asked for with --replay; a failed one
    // keeps its script and its data folder for a look.
    if (status == 0) {
        std::error_code ec;
        if (!walkDir.empty()) fs::remove_all(walkDir, ec);
        if (!defaultReplay.empty()) fs::remove(defaultReplay, ec);
    }
    return status;
}
