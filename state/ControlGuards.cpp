#include "state/ControlGuards.h"

#include <initializer_list>
#include <map>
#include <vector>

#include "state/Globals.h"

namespace ControlGuards {

namespace {

using G = Globals;

// The flags each handler tests, as its own code tests them. A control that only opens the
// question of a guarded one (a "Delete" that asks first, the round's "Leave") goes by the
// guards of the answer.
const std::map<std::string, std::vector<const bool*>>& table() {
    static const std::map<std::string, std::vector<const bool*>> guards = [] {
        std::map<std::string, std::vector<const bool*>> t;
        auto add = [&t](std::initializer_list<const char*> ops,
                        std::initializer_list<const bool*> flags) {
            for (const char* op : ops)
                t[op] = flags;
        };
        // The round.
        add({"backToHome", "confirmExitToHome"}, {&G::globalMutex, &G::globalMutexTransition});
        add({"backToHomeCat"}, {&G::globalMutexStart, &G::globalMutex});
        add({"RedoQuiz", "PlayAgain"}, {&G::globalMutex});
        add({"changeState"}, {&G::globalMutex, &G::isRecording});
        add({"TransitionPlayer"}, {&G::globalMutexPlayer});
        add({"record"}, {&G::globalMutexPlayer, &G::globalMutexTransition});
        add({"playSound"}, {&G::globalMutexTransition});
        // The player page.
        add({"validateNumOfPlayers", "SetNameScreen"}, {&G::globalMutexStart});
        // Menu navigation and the game's set-up.
        add({"setMenu", "StartGame", "StartGameChoosenQuestions"}, {&G::globalMutexStart});
        add({"editPage", "chooseSub", "chooseAll"}, {&G::globalMutex, &G::globalMutexStart});
        add({"ChooseQuestions"}, {&G::globalMutex});
        // The categories page.
        add({"addCat", "mergeCategories", "removeCategories", "askDeleteCategories",
             "enablePopDelayed"},
            {&G::globalMutex});
        // A category's page and its sound popup.
        add({"addOne"}, {&G::globalMutex});
        add({"remove", "askDeleteSounds", "exitSub"}, {&G::globalMutexStart, &G::globalMutexSound});
        add({"saveAndCloseEditablePopUp"},
            {&G::globalMutex, &G::globalMutexStart, &G::globalMutexSound});
        return t;
    }();
    return guards;
}

} // namespace

bool held(const std::string& operation) {
    const auto& t = table();
    auto it = t.find(operation);
    if (it == t.end()) return false;
    for (const bool* flag : it->second)
        if (*flag) return true;
    return false;
}

} // namespace ControlGuards
