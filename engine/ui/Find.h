#pragma once
#include <string>
#include <vector>

#include "engine/ui/Controls.h"

namespace engine {
class Scene;
namespace ui {

// A control a script can drive, found by what it does.
struct ControlInfo {
    enum class Kind { Button, Toggle, InputField, Selector };
    Kind kind;
    std::string name; // operation (buttons, toggles) or fieldName (inputs, selectors)
    std::string path; // "Root/Panel/Button" of its object
    Component* control;
    std::vector<std::string> texts; // shown Text labels on its object and below, in order
};

// Every shown, enabled and interactable control of the scene, in scene order.
std::vector<ControlInfo> findControls(const Scene& scene);
// The first shown control with that operation / field name, or nullptr.
Button* findButton(const Scene& scene, const std::string& operation);
Toggle* findToggle(const Scene& scene, const std::string& operation);
InputField* findInput(const Scene& scene, const std::string& fieldName);
HorizontalSelector* findSelector(const Scene& scene, const std::string& fieldName);
// "Root/Panel/Button"
std::string pathOf(const GameObject& o);

} // namespace ui
} // namespace engine
