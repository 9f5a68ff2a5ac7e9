#pragma once
// One element as placed this frame: what the placing hands to the presses and the painting.
#include <imgui.h>

#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scene/Style.h"

namespace platform {

struct PlacedItem {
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

// The top and bottom edges in window pixels of what shows: the canvas's first, then one for
// each scrolling panel (PlacedItem::clip names one).
using Clips = std::vector<std::pair<float, float>>;

} // namespace platform
