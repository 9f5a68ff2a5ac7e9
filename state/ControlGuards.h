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
// Presses pass one gate (pass, which the scene gives every press). An operation's entry lists
// the flags its press takes and those it only checks:
// - the press is dropped while any of them is held;
// - otherwise the flags it takes are set for the handler and cleared once it returns (or
//   throws). A handler that goes on after it returns (a page's pause, a transition) keeps
//   them with handOn:
//
//     nav_.changePageLater(waitforChoose(ControlGuards::handOn(Globals::globalMutex)));
//
// - a control that only asks the question whose answer is guarded is drawn by the answer's
//   flags and always let through.
// A control's lead-in (its usage events, closing the question that asked for it) runs before
// the check, also on a press that is then dropped. The game's own steps that go on the way a
// control does (the round moving to its next state) pass the same check with runAs. A handler
// that tests more than flags (the player's take) keeps those tests; the window knows them where
// it draws the control.
namespace ControlGuards {

// True while a flag that the operation's press checks is held; false for operations without
// guards and for questions.
bool held(const std::string& operation);

// Runs a press: the lead-in first, then the handler under the operation's guards.
void pass(const std::string& operation, const std::function<void()>& leadIn,
          const std::function<void()>& handler);

// Runs one of the game's own steps under an operation's guards, as a press of its control
// would (without a lead-in). Returns whether it ran.
bool runAs(const std::string& operation, const std::function<void()>& step);

// The guard of a flag that the press being handled took, to keep it taken after the handler
// returns. Called outside such a press (a direct call, a flag the press did not take) it
// takes the flag itself.
engine::FlagGuard handOn(bool& flag);
// The same for several flags.
std::vector<engine::FlagGuard> handOn(std::initializer_list<bool*> flags);

// Clears a flag that the press being handled took, before its handler returns: the step it
// goes on with takes the flag again. Does nothing to a flag the press did not take.
void letGo(bool& flag);

} // namespace ControlGuards
