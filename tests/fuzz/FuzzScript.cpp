// A headless script run against the whole game, from a fresh start on an empty data folder.
// Scripts that would let more than a minute of game time pass are left out: they only cost
// time. So are files named with a folder: `mic` and `dump` stay inside the scratch folder.
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "FuzzFolder.h"
#include "app/headless/ScriptRunner.h"
#include "engine/Analytics.h"
#include "engine/CrashReport.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Microphone.h"
#include "engine/Paths.h"
#include "engine/Random.h"
#include "engine/TaskPool.h"
#include "scene/GameScene.h"
#include "support/StoreFixture.h"

namespace {

constexpr double kGameTimeBudget = 60.0;
constexpr double kUntilDefault = 30.0;

struct Folders {
    std::filesystem::path data, work;
};

const Folders& folders() {
    static const Folders f = [] {
        engine::Log::setConsoleLevel(engine::LogLevel::Exception);
        Folders made{fuzz::scratchFolder() / "data", fuzz::scratchFolder() / "work"};
        fuzz::emptyFolder(made.work);
        if (::chdir(made.work.c_str()) != 0) fuzz::fail("cannot enter " + made.work.string());
        engine::Paths::setDataDir(made.data);
        engine::Paths::setStateDir(fuzz::scratchFolder() / "state"); // the logs stay in the scratch
        return made;
    }();
    return f;
}

std::string unquoted(std::string word) {
    if (!word.empty() && word.front() == '"') word.erase(0, 1);
    if (!word.empty() && word.back() == '"') word.pop_back();
    return word;
}

// Counts generously: every number is read as far as it goes, comments and all.
bool withinBudget(const std::string& script) {
    double total = 0;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;)
            w.push_back(unquoted(word));
        if (w.empty()) continue;
        for (size_t i = 1; i < w.size(); ++i)
            if ((w[0] == "mic" || w[0] == "dump") && w[i].find('/') != std::string::npos)
                return false;
        double seconds = 0;
        if (w[0] == "wait" && w.size() > 1) seconds = std::strtod(w[1].c_str(), nullptr);
        if (w[0] == "until")
            seconds = w.size() > 3 ? std::strtod(w[3].c_str(), nullptr) : kUntilDefault;
        if (!(std::fabs(seconds) <= kGameTimeBudget)) return false;
        total += std::fabs(seconds);
    }
    return total <= kGameTimeBudget;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const Folders& f = folders();
    fuzz::writeSoundFile(f.work / "chirp.wav", fuzz::chirp(1.0f));
    fuzz::writeSoundFile(f.work / "silence.wav", std::vector<float>(22050, 0.0f));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!withinBudget(text)) return -1;
    const Folders& f = folders();
    fuzz::emptyFolder(f.data);
    for (const auto& entry : std::filesystem::directory_iterator(f.work))
        if (entry.path().extension() != ".wav") std::filesystem::remove_all(entry.path());

    Globals::Reset();
    engine::Random::seed(1);
    engine::CrashReport::clearMetadata();
    engine::Analytics::clearEvents();
    engine::Microphone::setSource(std::make_shared<engine::ScriptedMicrophone>());
    {
        engine::Engine game(engine::Engine::Options{false, true});
        buildGameScene(game);
        game.frame(1.0f / 60.0f); // the start-up step
        std::ostringstream out;
        std::istringstream script(text);
        try {
            headless::ScriptRunner(game, out, f.work).run(script);
        } catch (const headless::ScriptError&) {
            // A line that cannot be carried out ends the script, as it does on the command line.
        }
    }
    engine::TaskPool::waitAll();
    return 0;
}
