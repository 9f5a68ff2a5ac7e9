#pragma once
// What scrolls: the panels whose contents reach past their foot, and the canvas as a whole
// when it is taller than the window (a phone on its side). The wheel scrolls the innermost
// part under the pointer; a finger dragged on it scrolls it and presses nothing.
#include <imgui.h>

#include <map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/PlacedItem.h"
#include "platform/imgui/PortraitLayout.h"

namespace platform {

class Scrolling {
  public:
    // Before anything is placed: follows the finger over what scrolled last frame.
    void beginFrame(const PortraitLayout& l);
    // The canvas's own scroll, in window pixels.
    float canvasScroll() const { return canvasScroll_; }
    // How far the canvas scrolls this frame (0: it fits the window).
    float scrollEnd() const { return scrollEnd_; }
    // A panel shown in the window box a..b that scrolls `range` logical units at `s` pixels a
    // unit: takes this frame's wheel and drag over it and says how far it is scrolled.
    float scrollPanel(const engine::GameObject& o, ImVec2 a, ImVec2 b, float range, float s);
    // Once everything is placed: how far the canvas (its top at `canvasTop`) scrolls, and the
    // wheel and drag that no panel took.
    void settleCanvas(const std::vector<PlacedItem>& items, const PortraitLayout& l,
                      float canvasTop);
    // Whether the window's width changed since the last frame (a phone turned).
    bool widthChanged(const PortraitLayout& l);
    // A new page shows from its top, a new popup comes into view.
    void bringIntoView(const std::vector<PlacedItem>& items, const PortraitLayout& l);
    // The chevrons that say there is more above or below.
    void paintHints(ImDrawList& dl, const PortraitLayout& l, ImFont* font) const;

  private:
    void followDrag(const PortraitLayout& l);

    std::map<const engine::GameObject*, float> scroll_; // logical units scrolled
    // The parts that scroll (last frame's, innermost last), the canvas's own scroll in window
    // pixels, and a finger's drag: its target (null: the canvas) and this frame's move.
    struct Scroller {
        const engine::GameObject* o;
        ImVec2 a, b;
    };
    std::vector<Scroller> scrollers_;
    float canvasScroll_ = 0;
    float scrollEnd_ = 0;  // how far the column scrolls: to the foot of what the page shows
    float shownRight_ = 0; // the canvas's right edge in the window at the last frame
    const engine::GameObject* dragTarget_ = nullptr;
    bool dragArmed_ = false, dragging_ = false, wheelTaken_ = false;
    float dragLastY_ = 0, dragDelta_ = 0;
};

} // namespace platform
