#pragma once
// Measures and places what the scene shows, once a frame: every element's box in window
// pixels, where it takes clicks and where it is seen, from the top of the tree down.
// An element's position is its top-left corner relative to its parent's (logical units of the
// 540 x 960 canvas, y down), its size its width and height; its scale shrinks or grows it and
// its children about its centre. Elements left without a position and size are stacked in
// their parent (FlowLayout); an element of zero size hides its subtree (holders of the game's
// own audio slots). A panel whose contents reach past its bottom scrolls (Scrolling).
#include <imgui.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/ElementMotion.h"
#include "platform/imgui/FlowLayout.h"
#include "platform/imgui/PlacedItem.h"
#include "platform/imgui/PortraitLayout.h"
#include "platform/imgui/Scrolling.h"

struct ImFont;

namespace platform {

class ItemLayout {
  public:
    ItemLayout(ElementMotion& motion, Scrolling& scrolling)
        : motion_(motion), scrolling_(scrolling) {}
    // Places the scene's pages and popups on the canvas a..b (window pixels), measuring texts
    // in `font`. Later siblings come after earlier ones: they are drawn over them.
    void layOut(const engine::Scene& scene, const PortraitLayout& l, ImVec2 a, ImVec2 b,
                ImFont* font);
    std::vector<PlacedItem>& items() { return items_; }
    const Clips& clips() const { return clips_; }

  private:
    struct Xform {
        float x = 0, y = 0, s = 1; // window pixels of the logical origin, pixels per unit
    };
    struct Size {
        float w = 0, h = 0;
    };
    struct Child {
        const engine::GameObject* o;
        Box box;
        Size designed;
    };
    // `at`: its box in its parent's units; `designed`: the size its own children were placed
    // for (their boxes adapt to `at`'s size).
    void place(const engine::GameObject& o, const Box& at, Size designed, Xform hit, Xform look,
               float alpha, int clip);
    PlacedItem describe(const engine::GameObject& o, int clip) const;
    static Xform boxOf(const engine::GameObject& o, const Box& at, Xform x, float extra, float dx,
                       float dy, ImVec2& a, ImVec2& b);
    std::vector<Child> childrenOf(const engine::GameObject& o, const Box& at, Size designed,
                                  const Flow& flow) const;
    // Scrolls the children of a panel they overflow: moves their transforms and gives them a
    // clip of their own.
    int scrollChildren(const engine::GameObject& o, const PlacedItem& item, const Box& at,
                       const Flow& flow, const std::vector<Child>& kids, int clip, Xform& hit,
                       Xform& look);

    ElementMotion& motion_;
    Scrolling& scrolling_;
    std::vector<PlacedItem> items_;
    Clips clips_;
    TextHeight textHeight_;
};

} // namespace platform
