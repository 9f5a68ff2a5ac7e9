#pragma once
#include <string>

#include "engine/Object.h"
#include "engine/Ref.h"

// Small helpers of the round's screens: showing and hiding what may be absent.
namespace roundui {

inline void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->setActive(shown);
}

template <class C> void setShown(const engine::Ref<C>& component, bool shown) {
    if (component) component->gameObject().setActive(shown);
}

// After a template is copied: references into the copied subtree point at the copies.
template <class... R> void remapRefs(const engine::CloneMap& map, R&... refs) {
    (refs.remap(map), ...);
}

// "0.0" followed by "%": one decimal, at least one integer digit.
std::string formatScore(float score);

} // namespace roundui
