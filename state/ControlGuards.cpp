#include "state/ControlGuards.h"

#include <map>
#include <optional>

#include "state/Globals.h"

namespace ControlGuards {

namespace {

using G = Globals;

struct Guards {
    // Set for the handler; a press is dropped while one is held.
    std::vector<bool*> takes;
    // Tested only: a press is dropped while one is held, and none is set.
    std::vector<bool*> checks;
    // The control asks the question whose answer is guarded: the window draws it by these
    // flags, and the gate always lets it through.
    bool question = false;
};

// The flags each handler tests. A control that only opens the question of a guarded one (a
// "Delete" that asks first, the round's "Leave") goes by the guards of the answer.
const std::map<std::string, Guards>& table() {
    static const std::map<std::string, Guards> guards = [] {
        std::map<std::string, Guards> t;
        auto add = [&t](std::initializer_list<const char*> ops, std::initializer_list<bool*> takes,
                        std::initializer_list<bool*> checks = {}) {
            for (const char* op : ops)
                t[op] = Guards{takes, checks, false};
        };
        auto question = [&t](const char* op, std::initializer_list<bool*> flags) {
            t[op] = Guards{{}, flags, true};
        };
        // The round. Leaving first closes its question, even when it is refused; playing the
        // sound waits for the hand-over but blocks nothing; the recorder waits for it too.
        add({"backToHome"}, {&G::globalMutex, &G::globalMutexTransition});
        question("confirmExitToHome", {&G::globalMutex, &G::globalMutexTransition});
        add({"backToHomeCat"}, {&G::globalMutexStart, &G::globalMutex});
        add({"RedoQuiz", "PlayAgain"}, {&G::globalMutex});
        // No state change while a take is being recorded.
        add({"changeState"}, {&G::globalMutex}, {&G::isRecording});
        add({"TransitionPlayer"}, {&G::globalMutexPlayer});
        add({"record"}, {&G::globalMutexPlayer}, {&G::globalMutexTransition});
        add({"playSound"}, {}, {&G::globalMutexTransition});
        // The player page.
        add({"validateNumOfPlayers", "SetNameScreen"}, {&G::globalMutexStart});
        // Menu navigation and the game's set-up. The starts send their usage events first.
        add({"setMenu", "StartGame", "StartGameChoosenQuestions"}, {&G::globalMutexStart});
        add({"editPage", "chooseSub", "chooseAll"}, {&G::globalMutex, &G::globalMutexStart});
        add({"ChooseQuestions"}, {&G::globalMutex});
        // The categories page. A merge first closes the question of a deletion.
        add({"addCat", "removeCategories", "enablePopDelayed", "mergeCategories"},
            {&G::globalMutex});
        question("askDeleteCategories", {&G::globalMutex});
        // A category's page and its sound popup.
        add({"addOne"}, {&G::globalMutex});
        add({"remove", "exitSub"}, {&G::globalMutexStart, &G::globalMutexSound});
        question("askDeleteSounds", {&G::globalMutexStart, &G::globalMutexSound});
        add({"saveAndCloseEditablePopUp"},
            {&G::globalMutex, &G::globalMutexStart, &G::globalMutexSound});
        return t;
    }();
    return guards;
}

const Guards* guardsOf(const std::string& operation) {
    const auto& t = table();
    auto it = t.find(operation);
    return it == t.end() ? nullptr : &it->second;
}

bool anyHeld(const std::vector<bool*>& flags) {
    for (const bool* flag : flags)
        if (*flag) return true;
    return false;
}

// The flags of the press being handled, while its handler runs.
struct Taken {
    std::vector<bool*> flags;
    std::vector<std::optional<engine::FlagGuard>> guards;
};
std::vector<Taken*>& pressesUnderWay() {
    static std::vector<Taken*> presses;
    return presses;
}

std::optional<engine::FlagGuard> takeOver(bool& flag) {
    auto& presses = pressesUnderWay();
    if (presses.empty()) return std::nullopt;
    Taken& taken = *presses.back();
    for (std::size_t i = 0; i < taken.flags.size(); ++i)
        if (taken.flags[i] == &flag && taken.guards[i]) {
            std::optional<engine::FlagGuard> g = std::move(taken.guards[i]);
            taken.guards[i].reset();
            return g;
        }
    return std::nullopt;
}

} // namespace

bool held(const std::string& operation) {
    const Guards* g = guardsOf(operation);
    return g && (anyHeld(g->takes) || anyHeld(g->checks));
}

bool runAs(const std::string& operation, const std::function<void()>& step) {
    const Guards* g = guardsOf(operation);
    if (!g || g->question) {
        step();
        return true;
    }
    if (held(operation)) return false;
    Taken taken;
    for (bool* flag : g->takes) {
        taken.flags.push_back(flag);
        taken.guards.emplace_back(engine::FlagGuard::set(*flag));
    }
    auto& presses = pressesUnderWay();
    presses.push_back(&taken);
    struct Leave {
        std::vector<Taken*>& presses;
        ~Leave() { presses.pop_back(); }
    } leave{presses};
    step();
    return true;
}

void pass(const std::string& operation, const std::function<void()>& leadIn,
          const std::function<void()>& handler) {
    if (leadIn) leadIn();
    runAs(operation, handler);
}

engine::FlagGuard handOn(bool& flag) {
    if (auto g = takeOver(flag)) return std::move(*g);
    return engine::FlagGuard::set(flag);
}

std::vector<engine::FlagGuard> handOn(std::initializer_list<bool*> flags) {
    std::vector<engine::FlagGuard> kept;
    for (bool* flag : flags)
        kept.push_back(handOn(*flag));
    return kept;
}

void letGo(bool& flag) {
    if (auto g = takeOver(flag)) g->clear();
}

} // namespace ControlGuards
