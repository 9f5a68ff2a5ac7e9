#pragma once
#include <string>

// The guard flags that a guarded control's handler tests before it acts, by the operation the
// control calls. While one of them is held (a page is being rebuilt, a transition runs) a
// press would do nothing, so the window draws the control disabled and takes no press on it:
// what looks pressable is pressable. Main thread only, like the flags.
//
//     if (ControlGuards::held("exitSub")) return; // drawn disabled meanwhile
//
// A handler that tests more than its guard flags (a recording under way, the player's take)
// keeps those tests; the window knows them where it draws the control.
namespace ControlGuards {

// True while a guard flag that the operation's handler tests is held; false for operations
// without guards.
bool held(const std::string& operation);

} // namespace ControlGuards
