/*
 * Compares whole strings, labels first and then input fields: "Play" does not match "Play again".
 */
#include "scene/ControlFinder.h"

namespace controls {

bool showsText(const engine::GameObject& o, const std::string& text) {
    for (auto* t : o.getComponentsInChildren<engine::Text>(false))
        if (t->text == text) return true;
    for (auto* f : o.getComponentsInChildren<engine::InputField>(false))
        if (f->text == text) return true;
    return false;
}

} // namespace controls
