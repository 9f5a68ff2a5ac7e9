#pragma once
#include <chrono>
#include <functional>

#include "platform/imgui/FrameStats.h"
#include "platform/imgui/GlTextures.h"
#include "platform/imgui/LevelMeter.h"
#include "platform/imgui/SceneRenderer.h"

namespace engine {
class Engine;
}

namespace platform {

// What a frame asks of the platform it runs on, in the order it asks.
struct FrameHooks {
    std::function<void()> beforeStep; // before the game's step (the web's capture is read)
    std::function<void()> pumpAudio;  // the speakers fed from the mixer
    std::function<void()> beginDraw;  // ImGui's new frame
    // The platform's part of the drawing's context: the layout, the fonts, the microphone.
    std::function<RenderContext()> context;
    std::function<void()> endDraw;   // the drawing shown
    std::function<void()> afterDraw; // what the platform does with the frame drawn
};

// One frame of the game, the same on the desktop and the web: the game's clock stepped by the
// frame's time (at most maxStep, so that a stall does not make the game jump ahead), the
// audio, the input level meter, the scene drawn, and the frame counted.
class FrameStep {
  public:
    using Clock = std::chrono::steady_clock;

    FrameStep(engine::Engine& eng, SceneRenderer& renderer, GlTextures& textures, LevelMeter& meter,
              FrameStats& stats, double maxStep)
        : eng_(eng), renderer_(renderer), textures_(textures), meter_(meter), stats_(stats),
          maxStep_(maxStep) {}

    // dt: the wall time since the last frame; launched: when the program started.
    void run(double dt, const FrameHooks& hooks, Clock::time_point launched);

  private:
    engine::Engine& eng_;
    SceneRenderer& renderer_;
    GlTextures& textures_;
    LevelMeter& meter_;
    FrameStats& stats_;
    double maxStep_;
};

} // namespace platform
