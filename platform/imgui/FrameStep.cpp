/*
 * Runs one frame in a fixed order: the engine's step, the audio, the level meter, the drawing,
 * then the statistics. The platform's hooks are called between these steps, and an empty one is
 * skipped; without a context hook a default context is used.
 */
#include "platform/imgui/FrameStep.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Microphone.h"
#include "engine/TaskPool.h"

namespace platform {

namespace {
void call(const std::function<void()>& f) {
    if (f) f();
}
} // namespace

void FrameStep::run(double dt, const FrameHooks& hooks, Clock::time_point launched) {
    const bool busy = engine::TaskPool::running() > 0;
    call(hooks.beforeStep);
    // Only the game's step is capped. With a maxStep of 0.1, a stall of 2 seconds moves the game
    // by 0.1, while the meter, renderer and statistics get the full 2.
    eng_.frame(static_cast<float>(std::min(dt, maxStep_)));
    call(hooks.pumpAudio);
    meter_.advance(static_cast<float>(dt));
    if (engine::Microphone::IsRecording(""))
        meter_.feedRms(engine::Microphone::currentLevel());
    else
        meter_.reset();

    call(hooks.beginDraw);
    RenderContext ctx = hooks.context ? hooks.context() : RenderContext{};
    ctx.textures = &textures_;
    ctx.inputLevel = meter_.level();
    renderer_.draw(eng_.scene(), ctx, static_cast<float>(dt));
    call(hooks.endDraw);
    textures_.endFrame();
    call(hooks.afterDraw);

    // Busy: scoring ran when the frame began or still runs as it ends.
    stats_.frame(dt, busy || engine::TaskPool::running() > 0);
    if (!renderer_.controls().empty())
        stats_.firstPageDrawn(std::chrono::duration<double>(Clock::now() - launched).count());
}

} // namespace platform
