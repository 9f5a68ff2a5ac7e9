#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Ui.h"

// Finding the shown controls of the scene by what they do and by the text around them, as
// scripts and tests name them.
namespace controls {

// A shown text label or input of the object or its descendants reads exactly `text`.
bool showsText(const engine::GameObject& o, const std::string& text);

// The shown, usable controls of that kind and operation (or field name), in layout order.
template <class C>
std::vector<C*> shown(const engine::Scene& scene, engine::ui::ControlInfo::Kind kind,
                      const std::string& name) {
    std::vector<C*> out;
    for (const auto& info : engine::ui::findControls(scene))
        if (info.kind == kind && info.name == name) out.push_back(static_cast<C*>(info.control));
    return out;
}

// The first candidate that shows the text itself; else the first whose parent (its tile or
// row) shows it, and so on up to three levels; nullptr when none does.
template <class C> C* nearestShowing(const std::vector<C*>& candidates, const std::string& text) {
    for (int level = 0; level <= 3; ++level)
        for (C* c : candidates) {
            const engine::GameObject* o = &c->gameObject();
            for (int up = 0; up < level && o; ++up)
                o = o->parent();
            if (o && showsText(*o, text)) return c;
        }
    return nullptr;
}

} // namespace controls
