/*
 * Looks the menu controller up on each call, giving nullptr without an engine.
 */
#include "state/MenuControl.h"

#include "engine/Engine.h"

MenuControl* MenuControl::current() {
    auto* e = engine::Engine::instance();
    return e ? e->scene().component<MenuControl>(true) : nullptr;
}
