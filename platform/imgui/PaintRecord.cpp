/*
 * Collects, for one frame, what the painters draw and what lies beneath it. begin must run first,
 * since the other methods read the context and clips it stores; each element's background is then
 * registered before its children look it up, and texts and cards are appended in painting order.
 * coverUnder relies on that order to mark everything painted before a popup.
 */
#include "platform/imgui/PaintRecord.h"

#include "engine/Ui.h"
#include "platform/imgui/ControlReadiness.h"

namespace platform {

using engine::Color;
using engine::GameObject;
using style::Role;

void PaintRecord::begin(const RenderContext& ctx, const Clips& clips) {
    // Only the addresses are kept, so both objects must outlive the frame's painting.
    ctx_ = &ctx;
    clips_ = &clips;
    texts_.clear();
    drawn_.clear();
    cards_.clear();
    background_.clear();
}

ImFont* PaintRecord::regular() const {
    return ctx_->font ? ctx_->font : ImGui::GetFont();
}

ImFont* PaintRecord::bold() const {
    return ctx_->boldFont ? ctx_->boldFont : ImGui::GetFont();
}

ImFont* PaintRecord::fontFor(const PlacedItem& item) const {
    ImFont* regular = this->regular();
    // Without a bold face this falls back to the regular one, whereas bold() goes straight to
    // ImGui's current font.
    ImFont* bold = ctx_->boldFont ? ctx_->boldFont : regular;
    switch (item.role) {
    case Role::Primary:
    case Role::Secondary:
    case Role::Danger:
    case Role::Header:
    case Role::Logo:
    case Role::PlayerName:
    case Role::Medal:
    case Role::ScoreBar:
    case Role::Podium:
    case Role::Record:
    case Role::Display:
        return bold;
    default:
        return regular;
    }
}

float PaintRecord::leastPx() const {
    // Text stays at 12 CSS pixels or more (a little over, against rounding).
    return 12.5f * ctx_->layout.pixelRatio;
}

Color PaintRecord::backgroundOf(const GameObject* o) const {
    // The nearest registered ancestor wins, and the element itself counts.
    for (; o; o = o->parent())
        if (auto it = background_.find(o); it != background_.end()) return it->second;
    return style::kPalette.canvas;
}

void PaintRecord::note(const PlacedItem& item, const std::string& text, float fontSize,
                       const Color& ink, const Color& background, const paint::Ink& where) {
    if (text.empty() || item.alpha <= 0.01f) return;
    const auto* b = item.o->getComponent<engine::Button>();
    const bool disabled = b && !canAct(*b);
    DrawnText d{text, engine::ui::pathOf(*item.o), fontSize, ink, background, disabled};
    // A text without a reported place is still recorded, only without its box.
    if (where.px > 0) {
        d.x = where.a.x;
        d.y = where.a.y;
        d.width = where.b.x - where.a.x;
        d.height = where.b.y - where.a.y;
        d.px = where.px;
        const auto& clip = clipOf(item);
        // Half a pixel of tolerance absorbs rounding; only the vertical extent is tested.
        d.clipped = where.a.y < clip.first - 0.5f || where.b.y > clip.second + 0.5f;
    }
    drawn_.push_back(d);
}

void PaintRecord::card(const PlacedItem& item, ImVec2 a, ImVec2 b) {
    const auto& clip = clipOf(item);
    cards_.push_back({engine::ui::pathOf(*item.o), a.x, a.y, b.x - a.x, b.y - a.y,
                      a.y < clip.first - 0.5f || b.y > clip.second + 0.5f});
}

void PaintRecord::listText(const std::string& text) {
    if (ctx_->listTexts) texts_.push_back(text);
}

void PaintRecord::coverUnder(std::size_t texts, std::size_t cards) {
    // The arguments are counts taken earlier in the frame, so they must not exceed the present
    // sizes.
    for (std::size_t i = 0; i < texts; ++i)
        drawn_[i].covered = true;
    for (std::size_t i = 0; i < cards; ++i)
        cards_[i].covered = true;
}

} // namespace platform
