#pragma once
#include "engine/Engine.h"

namespace menu {
// The first component of type T in the running scene, hidden objects included.
template <class T> T* inScene() {
    auto* e = engine::Engine::instance();
    return e ? e->scene().component<T>(true) : nullptr;
}
} // namespace menu
