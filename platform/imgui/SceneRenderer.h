#pragma once
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/Celebration.h"
#include "platform/imgui/ControlPresses.h"
#include "platform/imgui/ElementMotion.h"
#include "platform/imgui/ElementPainter.h"
#include "platform/imgui/ItemLayout.h"
#include "platform/imgui/PaintRecord.h"
#include "platform/imgui/RenderContext.h"
#include "platform/imgui/Scrolling.h"
#include "platform/imgui/ShownParts.h"
#include "platform/imgui/TextFields.h"

namespace platform {

// Draws what the scene shows with Dear ImGui and turns clicks, taps and keys into the
// engine's control calls (engine::ui::press and friends). Each frame it places the elements
// (ItemLayout, with their motion and scrolling), gives the controls their clicks
// (ControlPresses, TextFields), paints them (ElementPainter) and the confetti over them.
// Dialog panels (those marked modal where the screens are built) dim the page and take every
// click that misses their own controls.
class SceneRenderer {
  public:
    SceneRenderer();
    ~SceneRenderer();
    // Between ImGui::NewFrame() and ImGui::Render(); dt is the frame's duration in seconds.
    void draw(const engine::Scene& scene, const RenderContext& context, float dt);
    const std::vector<ShownControl>& controls() const { return presses_.controls(); }
    // The texts drawn this frame, in drawing order (only with RenderContext::listTexts).
    const std::vector<std::string>& texts() const { return record_.texts(); }
    // Every text painted this frame with its colours.
    const std::vector<DrawnText>& drawnTexts() const { return record_.drawn(); }
    const std::vector<DrawnCard>& cards() const { return record_.cards(); }
    // The text field being typed in this frame, and what it holds (a phone's keyboard starts
    // from it); empty when none is.
    using Typing = platform::Typing;
    const std::optional<Typing>& typing() const { return fields_.typing(); }

    static bool isDialog(const engine::GameObject& o);
    // Whether a press of the button would act now; drawn faded when not.
    static bool canAct(const engine::Button& button);

  private:
    void followPages(const PortraitLayout& l);
    ImDrawList& beginCanvas(const RenderContext& ctx);
    static void endCanvas(const RenderContext& ctx);

    ElementMotion motion_;
    Scrolling scrolling_;
    ItemLayout layout_{motion_, scrolling_};
    TextFields fields_;
    ControlPresses presses_{fields_};
    PaintRecord record_{motion_, fields_};
    ElementPainter painter_{record_};
    Celebration celebration_;
};

} // namespace platform
