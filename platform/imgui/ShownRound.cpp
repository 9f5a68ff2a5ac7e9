/*
 * Keeps one program-wide reference to a round, set by one call and read back as a raw pointer.
 */
#include "platform/imgui/ShownRound.h"

#include "engine/Ref.h"
#include "round/MainGameLoop.h"

namespace platform {

namespace {
engine::Ref<const MainGameLoop>& shown() {
    // Built on first use, so start-up order cannot matter.
    static engine::Ref<const MainGameLoop> round;
    return round;
}
} // namespace

void showRound(const MainGameLoop* round) {
    shown() = round;
}

const MainGameLoop* shownRound() {
    return shown().get();
}

} // namespace platform
