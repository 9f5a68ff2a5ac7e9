#pragma once
// The confetti: three bursts over a page that celebrates (the winner's), and the scene's
// particle effects, drawn over everything and taking no clicks.
#include <imgui.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/Confetti.h"
#include "platform/imgui/ElementMotion.h"
#include "platform/imgui/PlacedItem.h"

namespace platform {

class Celebration {
  public:
    // Over the canvas a..b, at `scale` pixels a unit.
    void paintBursts(const std::vector<PlacedItem>& items, const ElementMotion& motion,
                     ImDrawList& dl, ImVec2 a, ImVec2 b, float scale);
    void paintEffects(const engine::Scene& scene, const std::vector<PlacedItem>& items,
                      ImDrawList& dl, ImVec2 a, ImVec2 b, float scale);

  private:
    Confetti confetti_;
};

} // namespace platform
