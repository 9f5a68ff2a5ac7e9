#pragma once
#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/Ui.h"

// A tile, row or popup binds its own controls by the operation they are named for, so
// that every copy of a template calls the copy's own component.
namespace binding {

// Every button of the subtree (hidden ones too) named `operation` calls f.
inline void onPress(engine::GameObject& root, const std::string& operation,
                    const std::function<void()>& f) {
    for (auto* b : root.getComponentsInChildren<engine::Button>(true))
        if (b->operation == operation) b->onClick = f;
}

// Every toggle of the subtree named `operation` calls f with its new state.
inline void onToggle(engine::GameObject& root, const std::string& operation,
                     const std::function<void(bool)>& f) {
    for (auto* t : root.getComponentsInChildren<engine::Toggle>(true))
        if (t->operation == operation) t->onValueChanged = f;
}

} // namespace binding
