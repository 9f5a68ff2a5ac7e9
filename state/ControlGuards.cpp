#include "state/ControlGuards.h"

#include <map>
#include <optional>

#include "state/Globals.h"

namespace ControlGuards {

namespace {

using G = Globals;

struct Guards {
    std::vector<bool*> flags;
    // The gate lets its presses through: the operation tests its flags itself, or it only
    // asks the question whose answer is guarded.
    bool ownCheck = false;
};

// The flags each handler tests. A control that only opens the question of a guarded one (a
// "Delete" that asks first, the round's "Leave") goes by the guards of the answer.
const std::map<std::string, Guards>& table() {
    static const std::map<std::string, Guards> guards = [] {
        std::map<std::string, Guards> t;
        auto add = [&t](std::initializer_list<const char*> ops, std::initializer_list<bool*> flags,
                        bool ownCheck) {
            for (const char* op : ops)
                t[op] = Guards{flags, ownCheck};
        };
        const bool own = true, gate = false;
        // The round keeps its own checks: leaving closes its question even when it is refused,
        // the round's own steps change its state too, playing tests a flag it does not take,
        // and the recorder and the way home are also driven directly (by their tests).
        add({"backToHome", "confirmExitToHome"}, {&G::globalMutex, &G::globalMutexTransition}, own);
        add({"backToHomeCat"}, {&G::globalMutexStart, &G::globalMutex}, own);
        // A replay lets its guard go before the state change it starts, which takes it again.
        add({"RedoQuiz"}, {&G::globalMutex}, own);
        add({"PlayAgain"}, {&G::globalMutex}, gate);
        add({"changeState"}, {&G::globalMutex, &G::isRecording}, own);
        add({"TransitionPlayer"}, {&G::globalMutexPlayer}, gate);
        add({"record"}, {&G::globalMutexPlayer, &G::globalMutexTransition}, own);
        add({"playSound"}, {&G::globalMutexTransition}, own);
        // The player page.
        add({"validateNumOfPlayers", "SetNameScreen"}, {&G::globalMutexStart}, gate);
        // Menu navigation and the game's set-up. The starts send their usage events first.
        add({"setMenu"}, {&G::globalMutexStart}, gate);
        add({"StartGame", "StartGameChoosenQuestions"}, {&G::globalMutexStart}, own);
        add({"editPage", "chooseSub", "chooseAll"}, {&G::globalMutex, &G::globalMutexStart}, gate);
        add({"ChooseQuestions"}, {&G::globalMutex}, gate);
        // The categories page. A merge first closes the question of a deletion.
        add({"addCat", "removeCategories", "enablePopDelayed"}, {&G::globalMutex}, gate);
        add({"askDeleteCategories"}, {&G::globalMutex}, own);
        add({"mergeCategories"}, {&G::globalMutex}, own);
        // A category's page and its sound popup.
        add({"addOne"}, {&G::globalMutex}, gate);
        add({"remove", "exitSub"}, {&G::globalMutexStart, &G::globalMutexSound}, gate);
        add({"askDeleteSounds"}, {&G::globalMutexStart, &G::globalMutexSound}, own);
        add({"saveAndCloseEditablePopUp"},
            {&G::globalMutex, &G::globalMutexStart, &G::globalMutexSound}, gate);
        return t;
    }();
    return guards;
}

const Guards* guardsOf(const std::string& operation) {
    const auto& t = table();
    auto it = t.find(operation);
    return it == t.end() ? nullptr : &it->second;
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

} // namespace

bool held(const std::string& operation) {
    const Guards* g = guardsOf(operation);
    if (!g) return false;
    for (const bool* flag : g->flags)
        if (*flag) return true;
    return false;
}

void pass(const std::string& operation, const std::function<void()>& handler) {
    const Guards* g = guardsOf(operation);
    if (!g || g->ownCheck) {
        handler();
        return;
    }
    if (held(operation)) return;
    Taken taken;
    for (bool* flag : g->flags) {
        taken.flags.push_back(flag);
        taken.guards.emplace_back(engine::FlagGuard::set(*flag));
    }
    auto& presses = pressesUnderWay();
    presses.push_back(&taken);
    struct Leave {
        std::vector<Taken*>& presses;
        ~Leave() { presses.pop_back(); }
    } leave{presses};
    handler();
}

engine::FlagGuard handOn(bool& flag) {
    auto& presses = pressesUnderWay();
    if (!presses.empty()) {
        Taken& taken = *presses.back();
        for (std::size_t i = 0; i < taken.flags.size(); ++i)
            if (taken.flags[i] == &flag && taken.guards[i]) {
                engine::FlagGuard g = std::move(*taken.guards[i]);
                taken.guards[i].reset();
                return g;
            }
    }
    return engine::FlagGuard::set(flag);
}

std::vector<engine::FlagGuard> handOn(std::initializer_list<bool*> flags) {
    std::vector<engine::FlagGuard> kept;
    for (bool* flag : flags)
        kept.push_back(handOn(*flag));
    return kept;
}

} // namespace ControlGuards
