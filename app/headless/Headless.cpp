#include "app/headless/Headless.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "app/headless/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Microphone.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "scene/GameScene.h"

namespace {

constexpr const char* kUsage =
    "usage: soundalike --headless --script FILE [--data-dir DIR] [--seed N]\n"
    "       soundalike --headless --dump-scene [--data-dir DIR]\n";

struct Options {
    std::string script;
    bool dumpScene = false;
    unsigned long seed = 1;
};

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--headless") continue;
        if (a == "--dump-scene") {
            o.dumpScene = true;
        } else if ((a == "--script" || a == "--seed") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--script") {
                o.script = v;
            } else {
                try {
                    o.seed = std::stoul(v);
                } catch (const std::exception&) {
                    error = "--seed needs a whole number";
                    return false;
                }
            }
        } else {
            error = "unknown or incomplete option " + a;
            return false;
        }
    }
    if (o.script.empty() && !o.dumpScene) {
        error = "--headless needs --script FILE or --dump-scene";
        return false;
    }
    return true;
}

} // namespace

int runHeadless(int argc, char** argv) {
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
    std::ifstream script;
    if (!options.script.empty()) {
        script.open(options.script);
        if (!script) {
            std::cerr << "soundalike: cannot read the script " << options.script << "\n";
            return 2;
        }
    }

    engine::Log::setConsoleLevel(engine::LogLevel::Warning);
    engine::Random::seed(options.seed);
    engine::Engine engine;
    // No device here: the microphone hears silence until a script feeds it.
    engine::Microphone::setSource(std::make_shared<engine::ScriptedMicrophone>());
    buildGameScene(engine);
    engine.frame(1.0f / 60.0f); // the start-up step

    if (options.dumpScene) {
        std::cout << headless::dumpScene(engine);
        return 0;
    }
    try {
        headless::ScriptRunner runner(engine, std::cout,
                                      std::filesystem::path(options.script).parent_path());
        runner.run(script);
    } catch (const headless::ScriptError& e) {
        std::cerr << "soundalike: " << options.script << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
