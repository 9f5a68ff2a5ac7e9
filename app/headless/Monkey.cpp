#include "app/headless/Monkey.h"

#include <deque>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/headless/Invariants.h"
#include "app/headless/RandomAction.h"
#include "app/headless/SceneQuery.h"
#include "app/headless/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "menu/MenuConnecterObject.h"
#include "state/Globals.h"

namespace headless {

namespace {

using Kind = engine::ui::ControlInfo::Kind;

// How long Home or Back may take to reach the main page, in game time.
constexpr double kHomeSeconds = 10.0;
// How long the walker waits between its presses on the way home.
constexpr double kHomePause = 0.5;
// The failure report lists this many actions.
constexpr size_t kLastActions = 20;

// How near a shown button comes to leading home: 0 home itself, 1 back or asking to leave, 2
// closing a notice or a question, -1 not at all.
int homeRank(const engine::ui::ControlInfo& info) {
    const auto& name = info.name;
    const auto& object = info.control->gameObject();
    if (name == "setMenu")
        if (auto* c = object.getComponent<MenuConnecterObject>();
            c && c->tab == Globals::menuTab::main)
            return 0;
    for (const char* home : {"backToHome", "backToHomeCat"})
        if (name == home) return 0;
    if (object.name == "Home") return 0;
    // Asking to leave the round comes before the yes that leaves it.
    for (const char* back :
         {"confirmExitToHome", "exitSub", "exitCat", "exitSettings", "BackButton"})
        if (name == back) return 1;
    if (object.name == "Back") return 1;
    for (const char* close :
         {"DiskErrorsOff", "disablePop", "disableconf", "MergeWarningsOff", "nothingRecordedOff",
          "numberSoundsSupportedOff", "numberSoundsSupportedChooseOff", "numberPlayersSupportedOff",
          "confirmNoDelete", "closeSettingAffirmation", "disableRestoreToDefalts",
          "disableSpectrumData", "turnOffTutorial", "tooManyError", "unplayableSoundsOff"})
        if (name == close) return 2;
    return -1;
}

// The press that leads home most directly from what is shown, or empty when none does.
std::string homePress(const engine::Scene& scene) {
    std::string best;
    int bestRank = 3;
    std::vector<std::string> seen;
    for (const auto& info : engine::ui::findControls(scene)) {
        if (info.kind != Kind::Button) continue;
        seen.push_back(info.name);
        const int rank = homeRank(info);
        if (rank < 0 || rank >= bestRank) continue;
        bestRank = rank;
        const auto n = std::count(seen.begin(), seen.end(), info.name);
        best = "press " + info.name + " " + std::to_string(n);
    }
    return best;
}

bool atMainPage(const engine::Scene& scene) {
    return pageShown(scene, Globals::menuTab::main);
}

class Walk {
  public:
    Walk(engine::Engine& engine, const MonkeyOptions& options, std::ostream& err)
        : engine_(engine), options_(options), err_(err), actions_(options.seed),
          runner_(engine, out_, {}), invariants_(engine, options.dataDir),
          replay_(options.replayFile, std::ios::binary | std::ios::trunc) {}

    int run(std::ostream& out) {
        if (!replay_) {
            err_ << "soundalike: cannot write the walk to " << options_.replayFile.string() << "\n";
            return 1;
        }
        long nextSettle = 20 + actions_.rng()() % 40;
        long nextHome = 30 + actions_.rng()() % 50;
        while (done_ < options_.actions) {
            if (done_ >= nextHome) {
                if (!goHome()) return 1;
                nextHome = done_ + 30 + static_cast<long>(actions_.rng()() % 50);
            } else if (done_ >= nextSettle) {
                // Long enough without presses for every guard to have been let go.
                if (!act("wait " + seconds(Invariants::kGuardSeconds + 0.5))) return 1;
                nextSettle = done_ + 20 + static_cast<long>(actions_.rng()() % 40);
            } else if (!act(actions_.next(engine_.scene()))) {
                return 1;
            }
        }
        out << "soundalike: the walk with seed " << options_.seed << " kept every invariant for "
            << done_ << " actions (" << seconds(engine_.timeExact()) << " s of game time)\n";
        return 0;
    }

  private:
    // Carries out one action and checks the invariants; false (after the report) when
    // something broke.
    bool act(const std::string& line) {
        // The whole walk goes to the replay file as it happens; only the last actions are
        // kept for the report.
        replay_ << line << '\n';
        last_.push_back(line);
        if (last_.size() > kLastActions) last_.pop_front();
        ++done_;
        std::string broken;
        try {
            runner_.runLine(line, static_cast<int>(done_));
            if (isPress(line)) invariants_.pressed();
            broken = invariants_.broken();
        } catch (const ScriptError& e) {
            broken = std::string("the action could not be carried out: ") + e.what();
        } catch (const std::exception& e) {
            broken = std::string("the action failed: ") + e.what();
        }
        if (broken.empty()) return true;
        report(broken);
        return false;
    }

    // Presses Home or Back until the main page shows; false when it does not within
    // kHomeSeconds.
    bool goHome() {
        const double start = engine_.timeExact();
        while (!atMainPage(engine_.scene())) {
            if (engine_.timeExact() - start > kHomeSeconds) {
                report("Home or Back did not lead to the main page within " +
                       seconds(kHomeSeconds) + " s (menu page " +
                       Globals::nameOf(Globals::menuState) + ", round state " +
                       Globals::nameOf(Globals::currentState) + ")");
                return false;
            }
            const std::string press = homePress(engine_.scene());
            if (!press.empty() && !act(press)) return false;
            if (!act("wait " + seconds(kHomePause))) return false;
        }
        return true;
    }

    void report(const std::string& broken) {
        // The walk is on disk before anything is printed: it is what the report is for.
        const bool written = static_cast<bool>(replay_.flush());
        err_ << "soundalike: the walk with seed " << options_.seed << " broke at action " << done_
             << ": " << broken << "\n";
        err_ << "The last actions (from action " << done_ - static_cast<long>(last_.size()) + 1
             << "):\n";
        for (const auto& line : last_)
            err_ << "  " << excerpt(line) << "\n";
        if (written)
            err_ << "The whole walk, one action a line: " << options_.replayFile.string()
                 << "\nReplay it on an empty data folder: soundalike --headless --script "
                 << options_.replayFile.string() << " --seed " << options_.seed
                 << " --check --data-dir EMPTY_FOLDER\n";
        else
            err_ << "(the whole walk could not be written to " << options_.replayFile.string()
                 << ")\n";
        err_ << "The game's data folder is kept: " << options_.dataDir.string() << "\n";
    }

    engine::Engine& engine_;
    const MonkeyOptions& options_;
    std::ostream& err_;
    RandomAction actions_;
    std::ostringstream out_; // what `dump` would print; the walker never dumps
    ScriptRunner runner_;
    Invariants invariants_;
    std::ofstream replay_;
    std::deque<std::string> last_;
    long done_ = 0;
};

} // namespace

int runMonkey(engine::Engine& engine, const MonkeyOptions& options, std::ostream& out,
              std::ostream& err) {
    Walk walk(engine, options, err);
    return walk.run(out);
}

} // namespace headless
