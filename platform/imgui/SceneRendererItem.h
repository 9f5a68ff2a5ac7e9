#pragma once
// One element as placed this frame: shared by the renderer's placing and its painting.
#include <imgui.h>

#include "platform/imgui/SceneRenderer.h"

namespace platform {

struct SceneRenderer::Item {
    const engine::GameObject* o = nullptr;
    ImVec2 ha, hb;       // where it takes clicks, window pixels
    ImVec2 la, lb;       // where it is seen
    float lookScale = 1; // pixels per logical unit of the look (text sizes)
    float alpha = 1;
    int clip = 0;
    bool backdrop = false; // the dimmed page under a dialog
    bool hovered = false, held = false, previousHovered = false, nextHovered = false;
    float titleHeight = 0; // its own text sits in a band this tall above its children
    style::Role role = style::Role::Plain;
    style::Icon icon = style::Icon::None;
    const style::Styled* styled = nullptr;
    bool focused = false;       // the keyboard focus is on it
    bool insideControl = false; // a part of a styled control, which draws it itself
    int index = 0;              // among its shown siblings
};

} // namespace platform
