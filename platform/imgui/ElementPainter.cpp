/*
 * Draws the placed items in list order and keeps the paint record in step with what is drawn.
 * paintAll picks each item's draw channel and lists its text; paint clips the item and hands it to
 * the control, panel or text painter. The background noted for an element is taken from its
 * parent's, with a backdrop's scrim laid over it.
 */
#include "platform/imgui/ElementPainter.h"

#include "platform/imgui/Paint.h"

namespace platform {

using engine::GameObject;

void ElementPainter::paintAll(const std::vector<PlacedItem>& items, ImDrawList& dl) {
    std::size_t underPopup = 0; // the texts painted before the topmost popup's backdrop
    std::size_t cardsUnderPopup = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Item i paints in the odd channel 2i + 1, so item 0 uses 1 and item 3 uses 7. The draw
        // list must already be split into at least 2 * items.size() channels.
        dl.ChannelsSetCurrent(2 * static_cast<int>(i) + 1);
        if (items[i].backdrop) {
            // A later backdrop overwrites both counts, so with two popups everything recorded
            // before the upper one counts as under it. Without a backdrop both stay 0.
            underPopup = record_.drawn().size();
            cardsUnderPopup = record_.cards().size();
        }
        paint(items[i], dl);
        const auto* t = items[i].o->getComponent<engine::Text>();
        if (t && !t->text.empty() && !items[i].backdrop && items[i].alpha > 0)
            record_.listText(t->text);
    }
    record_.coverUnder(underPopup, cardsUnderPopup);
}

void ElementPainter::paint(const PlacedItem& item, ImDrawList& dl) {
    const GameObject& o = *item.o;
    const ImGuiIO& io = ImGui::GetIO();
    if (item.backdrop) {
        dl.AddRectFilled(ImVec2(0, 0), io.DisplaySize,
                         paint::col(style::kPalette.scrim, item.alpha));
        record_.paintedOn(o, style::over(style::kPalette.scrim, record_.backgroundOf(o.parent())));
        return;
    }
    const auto& clip = record_.clipOf(item);
    // The header bar reaches up to the window's top edge, over the band above the canvas.
    const bool header = item.role == style::Role::Header;
    dl.PushClipRect(ImVec2(0, header ? 0.f : clip.first), ImVec2(io.DisplaySize.x, clip.second),
                    true);
    record_.paintedOn(o, record_.backgroundOf(o.parent()));
    if (item.insideControl) { // drawn by its control
        dl.PopClipRect();
        return;
    }
    if (const auto* button = o.getComponent<engine::Button>())
        controls_.paintButton(item, dl, *button);
    else if (const auto* s = o.getComponent<engine::HorizontalSelector>())
        controls_.paintSelector(item, dl, *s);
    else
        panels_.paint(item, dl);
    if (!o.getComponent<engine::Button>() && !o.getComponent<engine::HorizontalSelector>())
        if (const auto* t = o.getComponent<engine::Text>()) texts_.paint(item, dl, *t);
    dl.PopClipRect();
}

} // namespace platform
