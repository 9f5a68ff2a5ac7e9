#pragma once
#include <optional>
#include <string>

#include "app/headless/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "state/Globals.h"

// Finding the scene's controls the way a script names them.
namespace headless {

// The shown button that calls `operation`; `which` picks one of several: a number (1-based,
// in layout order), a quoted text shown on the button or around it (its tile or row), or
// for setMenu the menu page the button leads to. Throws ScriptError when there is none.
engine::Button* pickButton(const engine::Scene& scene, const std::string& operation,
                           const Word* which);
engine::Toggle* pickToggle(const engine::Scene& scene, const std::string& operation,
                           const Word& which);
// The shown input of that field name, or the first shown input of the shown panel of that
// name.
engine::InputField* pickInput(const engine::Scene& scene, const std::string& field);

std::optional<Globals::menuTab> menuTabNamed(const std::string& name);
std::optional<Globals::State> stateNamed(const std::string& name);
// The menu state is `tab` and its page (if it has one) is on screen.
bool pageShown(const engine::Scene& scene, Globals::menuTab tab);

} // namespace headless
