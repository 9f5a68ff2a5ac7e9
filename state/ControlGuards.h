#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/FlagGuard.h"

// The guard flags of the guarded controls, by the operation a control calls. While one of
// them is held (a page is being rebuilt, a transition runs) a press would do nothing, so the
// window draws the control disabled and takes no press on it: what looks pressable is
// pressable. Main thread only, like the flags.
//
// Presses pass one gate (pass, which the scene gives every press): for most operations it
// drops the press while a flag is held, and otherwise takes the flags for the handler and
// clears them once it returns. A handler that goes on after it returns (a page's pause, a
// transition) keeps them with handOn:
//
//     nav_.changePageLater(waitforChoose(ControlGuards::handOn(Globals::globalMutex)));
//
// An operation that does something before its check (sends its usage events, hides the
// question that asked for it) or that the game also calls itself keeps its own check; the
// table still names its flags for the window. A handler that tests more than its guard flags
// (a recording under way, the player's take) keeps those tests; the window knows them where it
// draws the control.
namespace ControlGuards {

// True while a guard flag that the operation's handler tests is held; false for operations
// without guards.
bool held(const std::string& operation);

// Runs the operation's handler: at once when it checks its own guards or has none; else only
// while none of its flags is held, with them taken until it returns.
void pass(const std::string& operation, const std::function<void()>& handler);

// The guard of a flag that the press being handled took, to keep it taken after the handler
// returns. Called outside such a press (a direct call, a flag the press did not take) it
// takes the flag itself.
engine::FlagGuard handOn(bool& flag);
// The same for several flags.
std::vector<engine::FlagGuard> handOn(std::initializer_list<bool*> flags);

} // namespace ControlGuards
