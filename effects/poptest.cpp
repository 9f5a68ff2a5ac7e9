/*
 * Turns a disable, even one caused by a hidden parent, into the object's own inactive state.
 */
#include "effects/poptest.h"

#include "engine/Object.h"

void poptest::onDisable() {
    gameObject().setActive(false);
}
