#include "platform/imgui/Scrolling.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "platform/imgui/Paint.h"

namespace platform {

void Scrolling::beginFrame(const PortraitLayout& l) {
    followDrag(l);
    // A canvas taller than the window (a phone on its side) scrolls as a whole.
    canvasScroll_ = std::clamp(canvasScroll_, 0.f, l.overflow());
    scrollers_.clear();
    wheelTaken_ = false;
}

void Scrolling::followDrag(const PortraitLayout& l) {
    // A finger pressed on a list (or on a canvas taller than the window) and moved up or down
    // scrolls it, and the press it began presses nothing. The scrolling parts are those of the
    // last frame: the innermost one under the finger takes the drag.
    const ImGuiIO& io = ImGui::GetIO();
    dragDelta_ = 0;
    if (io.MouseClicked[0]) {
        dragging_ = false;
        dragArmed_ = false;
        const ImVec2 m = io.MousePos;
        for (auto it = scrollers_.rbegin(); it != scrollers_.rend(); ++it)
            if (m.x >= it->a.x && m.x < it->b.x && m.y >= it->a.y && m.y < it->b.y) {
                dragTarget_ = it->o;
                dragArmed_ = true;
                break;
            }
        if (!dragArmed_ && scrollEnd_ > 0) {
            dragTarget_ = nullptr;
            dragArmed_ = true;
        }
        dragLastY_ = m.y;
    }
    if (!io.MouseDown[0]) {
        dragArmed_ = dragging_ = false;
        return;
    }
    if (!dragArmed_) return;
    const float threshold = 10 * l.pixelRatio;
    if (!dragging_ && std::abs(io.MousePos.y - io.MouseClickedPos[0].y) > threshold) {
        dragging_ = true;
        ImGui::ClearActiveID();               // the press turned into a scroll
        dragLastY_ = io.MouseClickedPos[0].y; // what is under the finger stays under it
    }
    if (dragging_) {
        dragDelta_ = io.MousePos.y - dragLastY_;
        dragLastY_ = io.MousePos.y;
    }
}

float Scrolling::scrollPanel(const engine::GameObject& o, ImVec2 a, ImVec2 b, float range,
                             float s) {
    float& offset = scroll_[&o];
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 m = io.MousePos;
    if (io.MouseWheel != 0 && m.x >= a.x && m.x < b.x && m.y >= a.y && m.y < b.y) {
        offset -= io.MouseWheel * 60;
        wheelTaken_ = true;
    }
    if (dragTarget_ == &o && dragging_) offset -= dragDelta_ / s;
    offset = std::clamp(offset, 0.f, range);
    scrollers_.push_back({&o, a, b});
    return offset;
}

void Scrolling::settleCanvas(const std::vector<PlacedItem>& items, const PortraitLayout& l,
                             float canvasTop) {
    // The column scrolls only as far as what a page shows reaches: the foot of its lowest
    // element (a list ends at its own box), not the empty canvas below it.
    float shownBottom = canvasTop;
    const float canvasH = l.height * l.scale;
    for (const PlacedItem& it : items)
        if (!it.backdrop && it.clip == 0 && it.alpha > 0 && it.lb.y - it.la.y < 0.9f * canvasH)
            shownBottom = std::max(shownBottom, it.lb.y);
    for (const Scroller& s : scrollers_)
        shownBottom = std::max(shownBottom, s.b.y);
    scrollEnd_ =
        std::clamp(shownBottom + canvasScroll_ + 16 * l.scale - l.visibleBottom, 0.f, l.overflow());
    if (scrollEnd_ > 0) {
        const ImGuiIO& io = ImGui::GetIO();
        if (io.MouseWheel != 0 && !wheelTaken_) canvasScroll_ -= io.MouseWheel * 60 * l.scale;
        if (dragTarget_ == nullptr && dragging_) canvasScroll_ -= dragDelta_;
    }
    canvasScroll_ = std::clamp(canvasScroll_, 0.f, scrollEnd_);
}

bool Scrolling::widthChanged(const PortraitLayout& l) {
    const float right = l.origin.x + l.width * l.scale;
    const bool changed = std::abs(right - shownRight_) > 0.5f;
    shownRight_ = right;
    return changed;
}

void Scrolling::bringIntoView(const std::vector<PlacedItem>& items, const PortraitLayout& l) {
    // On a canvas taller than the window, a new page shows from its top and a new popup comes
    // into view.
    if (scrollEnd_ <= 0) return;
    const float was = canvasScroll_;
    canvasScroll_ = 0;
    for (const PlacedItem& it : items)
        if (it.backdrop)
            canvasScroll_ =
                std::clamp(was + (it.ha.y + it.hb.y) / 2 - (l.visibleTop + l.visibleBottom) / 2,
                           0.f, scrollEnd_);
}

void Scrolling::paintHints(ImDrawList& dl, const PortraitLayout& l, ImFont* font) const {
    // A column taller than the screen says there is more above or below: a chevron beside it
    // (in the band at its right, where there is one), at the top or the foot of the screen.
    const float r = 26 * l.scale;
    const float right = l.origin.x + l.width * l.scale;
    const float band = ImGui::GetIO().DisplaySize.x - l.safe.right - right;
    const float x = band >= 2.5f * r ? right + band / 2 : right - r - 8 * l.scale;
    auto hint = [&](float y, style::Icon icon) {
        const ImVec2 c(x, y);
        dl.AddCircleFilled(c, r, paint::col(style::kPalette.header, 0.9f));
        paint::text(dl, font, r, ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r),
                    paint::utf8(static_cast<unsigned>(icon)), paint::col(style::kPalette.onHeader),
                    engine::TextAlign::Center);
    };
    if (canvasScroll_ > 1) hint(l.visibleTop + r + 10 * l.scale, style::Icon::ChevronUp);
    if (canvasScroll_ < scrollEnd_ - 1)
        hint(l.visibleBottom - r - 10 * l.scale, style::Icon::ChevronDown);
}

} // namespace platform
