/*
 * Paints the body of one placed element and reports it to the PaintRecord. An element with a
 * usable texture is drawn as that image and nothing more. Otherwise the surface is painted first,
 * because the colour it returns is what the element's heading, field text and later its children
 * choose their ink against; marks, heading and toggle box then go on top. Boxes come from the
 * item's look corners in window pixels, and style sizes are multiplied by its look scale.
 */
#include "platform/imgui/PanelPainter.h"

#include <algorithm>
#include <string>

#include "menu/SubsectionUI.h"
#include "platform/imgui/ElementPlayer.h"
#include "platform/imgui/Paint.h"
#include "state/Globals.h"

namespace platform {

using engine::Color;
using engine::GameObject;
using style::Role;

namespace {

const auto& P = style::kPalette;

// Decides which elements are reported as raised cards, so it has to stay in step with the branches
// of paintSurface, paintTile and paintPlain that call paint::raised.
bool isCard(const PlacedItem& item) {
    return item.o->modal || item.role == Role::Card || item.role == Role::Spinner ||
           item.role == Role::Tutorial || item.role == Role::Tile || item.role == Role::Row ||
           item.role == Role::SoundCard || item.role == Role::PassCard;
}

} // namespace

void PanelPainter::paint(const PlacedItem& item, ImDrawList& dl) {
    if (paintImage(item, dl)) return;
    const GameObject& o = *item.o;
    const Color here = paintSurface(item, dl);
    // Registered before anything is drawn on the surface, and before the children are painted, so
    // that backgroundOf finds this colour for them.
    record_.paintedOn(o, here);
    // An element faded to 1% or less is not reported, the same limit that note applies to texts.
    if (isCard(item) && item.alpha > 0.01f) record_.card(item, item.la, item.lb);
    paintMarks(item, dl);
    paintHeading(item, dl, here);
    if (const auto* toggle = o.getComponent<engine::Toggle>()) paintToggleBox(item, dl, *toggle);
    if (const auto* in = o.getComponent<engine::InputField>()) noteField(item, dl, *in, here);
}

bool PanelPainter::paintImage(const PlacedItem& item, ImDrawList& dl) {
    // The analysis diagrams.
    const auto* img = item.o->getComponent<engine::Image>();
    TextureSource* textures = record_.ctx().textures;
    void* tex = img && img->sprite && img->sprite->texture && textures
                    ? textures->textureOf(*img->sprite->texture)
                    : nullptr;
    // Without a texture the element goes on to the ordinary panel path, where its image still
    // supplies a fill colour.
    if (!tex) return false;
    const auto& t = *img->sprite->texture;
    engine::Rect r = img->sprite->rect;
    // An empty rectangle stands for the whole texture. With a texture 100 high and a rectangle at
    // y 20 of height 30, the top edge below gets v = 0.5 and the bottom edge v = 0.2, which turns
    // the picture upright.
    if (r.width <= 0 || r.height <= 0) r = {0, 0, float(t.width()), float(t.height())};
    // Texture rows run bottom to top; ImGui's v runs top to bottom.
    dl.AddImage(static_cast<ImTextureID>(tex), item.la, item.lb,
                ImVec2(r.x / t.width(), (r.y + r.height) / t.height()),
                ImVec2((r.x + r.width) / t.width(), r.y / t.height()),
                paint::col(img->color, item.alpha));
    return true;
}

Color PanelPainter::paintSurface(const PlacedItem& item, ImDrawList& dl) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = item.la, b = item.lb;
    // The colour already behind this element; translucent fills are blended with it, and elements
    // that paint nothing pass it on.
    const Color below = record_.backgroundOf(item.o->parent());
    const float cardRadius = style::kRadius.card * s;
    switch (item.role) {
    case Role::Header:
        // The bar spans the whole window, not just the canvas. One whose top lies within a pixel
        // of the canvas origin is also stretched up to the window's edge, so no strip shows above
        // it; a header placed lower keeps its own top.
        dl.AddRectFilled(ImVec2(0, a.y <= record_.ctx().layout.origin.y + 1 ? 0.f : a.y),
                         ImVec2(ImGui::GetIO().DisplaySize.x, b.y), paint::col(P.header, alpha),
                         style::kRadius.card * s, ImDrawFlags_RoundCornersBottom);
        return P.header;
    case Role::SoundCard: {
        // There may be no current quiz. A category colour with zero alpha gives way to the header
        // colour.
        Color c = Globals::currentQuiz ? Globals::currentQuiz->catColor : Color{};
        const Color here = c.a > 0 ? style::over(c, P.canvas) : P.header;
        paint::raised(dl, a, b, paint::col(here, alpha), cardRadius, s, alpha);
        return here;
    }
    case Role::PassCard: {
        const Color mine = style::playerColour(playerOf(item));
        paint::raised(dl, a, b, paint::col(P.surface, alpha), cardRadius, s, alpha);
        // The band is painted over the card's top 110 units, with the same radius so that the
        // upper corners coincide. The colour returned is the surface below the band, so texts of
        // child elements are judged against that.
        dl.AddRectFilled(a, ImVec2(b.x, a.y + 110 * s), paint::col(mine, alpha), cardRadius,
                         ImDrawFlags_RoundCornersTop);
        paint::text(dl, record_.fontFor(item), 64 * s, a, ImVec2(b.x, a.y + 110 * s),
                    paint::utf8(static_cast<unsigned>(style::Icon::Users)),
                    paint::col({1, 1, 1, 1}, alpha), engine::TextAlign::Center);
        return P.surface;
    }
    case Role::Tile:
        return paintTile(item, dl, below);
    case Role::Row: {
        const auto* img = item.o->getComponent<engine::Image>();
        // An image here only switches the row to white; its own colour is not used, unlike on a
        // tile.
        const Color here = style::over(img ? Color{1, 1, 1, 1} : P.surface, below);
        paint::raised(dl, a, b, paint::col(here, alpha), style::kRadius.control * s, s, alpha);
        return here;
    }
    default:
        return paintPlain(item, dl, below);
    }
}

Color PanelPainter::paintTile(const PlacedItem& item, ImDrawList& dl, const Color& below) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = item.la, b = item.lb;
    const auto* img = item.o->getComponent<engine::Image>();
    // Blending with what lies below gives the colour actually seen, which the count's ink is then
    // chosen for.
    const Color here = style::over(img ? img->color : P.surface, below);
    paint::raised(dl, a, b, paint::col(here, alpha), style::kRadius.control * s, s, alpha);
    if (const auto* ui = item.o->getComponent<SubsectionUI>(); ui && ui->subsec) {
        const std::size_t n = ui->subsec->questionList.size();
        // One entry reads "1 sound"; zero and larger counts take the plural.
        const std::string count = std::to_string(n) + (n == 1 ? " sound" : " sounds");
        const Color ink = style::inkOn(here);
        const ImVec2 ca(a.x + 18 * s, b.y - 30 * s), cb(a.x + 250 * s, b.y - 6 * s);
        const paint::Ink where =
            paint::text(dl, record_.regular(), style::kType.caption * s, ca, cb, count,
                        paint::col(ink, alpha), engine::TextAlign::Left);
        // The size noted is in logical units, while `where` holds the scaled size in window
        // pixels.
        record_.note(item, count, style::kType.caption, ink, here, where);
        record_.listText(count);
    }
    return here;
}

Color PanelPainter::paintPlain(const PlacedItem& item, ImDrawList& dl, const Color& below) {
    const GameObject& o = *item.o;
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = item.la, b = item.lb;
    const auto* img = o.getComponent<engine::Image>();
    const auto* in = o.getComponent<engine::InputField>();
    // The order of these cases matters: a modal or card role wins over an input field or image on
    // the same element.
    if (o.modal || item.role == Role::Card || item.role == Role::Spinner ||
        item.role == Role::Tutorial) {
        paint::raised(dl, a, b, paint::col(P.surface, alpha), style::kRadius.card * s, s, alpha);
        return P.surface;
    }
    // An editable field gets an outlined box, thicker and in the focus colour while it is being
    // typed in.
    if (in && in->interactable) {
        const bool typing = record_.fields().typingIn(in);
        dl.AddRectFilled(a, b, paint::col(P.surface, alpha), style::kRadius.chip * s);
        dl.AddRect(a, b, paint::col(typing ? P.focus : P.inkSoft, alpha), style::kRadius.chip * s,
                   0, (typing ? 3.f : 2.f) * s);
        return P.surface;
    }
    if (img && img->color.a > 0 && !in) { // a tile's name sits on the tile itself
        // A root element or a direct child of one counts as a page and keeps square corners.
        // Elsewhere the radius is capped at half the height, so a bar 20 pixels high gets at most
        // 10 and ends in half circles.
        const bool page = !o.parent() || !o.parent()->parent();
        dl.AddRectFilled(a, b, paint::col(img->color, alpha),
                         page ? 0.f : std::min(style::kRadius.control * s, (b.y - a.y) / 2));
        return style::over(img->color, below);
    }
    // Nothing was painted, so the parent's colour still counts as the background, for a read-only
    // field too.
    return below;
}

void PanelPainter::paintMarks(const PlacedItem& item, ImDrawList& dl) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = item.la, b = item.lb;
    if (item.role == Role::Spinner) {
        // Above the words on a card, at the left of a strip.
        const bool strip = b.y - a.y < 100 * s;
        // Both places scale with the element: on a strip the spinner's circle spans 19 to 49 units
        // from the left edge, on a card 32 to 92 units from the top.
        const ImVec2 at =
            strip ? ImVec2(a.x + 34 * s, (a.y + b.y) / 2) : ImVec2((a.x + b.x) / 2, a.y + 62 * s);
        paint::spinner(dl, at, (strip ? 15.f : 30.f) * s, record_.motion().time(), alpha);
    }
    if (item.role == Role::Tutorial) {
        // It points up at the record button it explains, short enough to stay clear of the
        // button's word on the shortest screen.
        const float cx = (a.x + b.x) / 2;
        // The base sits one pixel inside the card so that no gap opens between the two. The
        // outline is drawn afterwards and crosses that base.
        dl.AddTriangleFilled(ImVec2(cx - 14 * s, a.y + 1), ImVec2(cx + 14 * s, a.y + 1),
                             ImVec2(cx, a.y - 8 * s), paint::col(P.surface, alpha));
        dl.AddRect(a, b, paint::col(P.header, alpha), style::kRadius.card * s, 0, 3 * s);
    }
}

void PanelPainter::paintHeading(const PlacedItem& item, ImDrawList& dl, const Color& here) {
    // A panel's own heading.
    if (!item.styled || item.styled->prefix.empty() || item.o->getComponent<engine::Text>()) return;
    const float s = item.lookScale;
    const float px = style::kType.title * s;
    // The heading has a strip of its own, 20 units below the top and 1.3 text sizes high;
    // iconAndCaption centres in it and shrinks a long caption.
    const ImVec2 ha(item.la.x, item.la.y + 20 * s), hb(item.lb.x, item.la.y + 20 * s + px * 1.3f);
    const Color ink = item.role == Role::PassCard ? P.inkSoft : style::inkOn(here);
    const paint::Ink where =
        paint::iconAndCaption(dl, record_.bold(), px, ha, hb, item.icon, item.styled->prefix,
                              paint::col(ink, item.alpha));
    // The nominal title size is noted here; a caption that was shrunk shows its real size in
    // `where`.
    record_.note(item, item.styled->prefix, style::kType.title, ink, here, where);
    record_.listText(item.styled->prefix);
}

void PanelPainter::paintToggleBox(const PlacedItem& item, ImDrawList& dl,
                                  const engine::Toggle& toggle) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = item.la, b = item.lb;
    // Leaves 4 units above and below, up to a side of 40: a toggle 36 units high gets a box of 28,
    // one 60 high gets 40.
    const float side = std::min(b.y - a.y - 8 * s, 40 * s);
    const ImVec2 ba(a.x + 4 * s, (a.y + b.y - side) / 2), bb(ba.x + side, ba.y + side);
    const Color box = toggle.isOn ? P.header : P.surface;
    dl.AddRectFilled(ba, bb, paint::col(box, alpha), side / 4);
    // The lower limit keeps the outline visible once the scale drops under 0.6.
    dl.AddRect(ba, bb, paint::col(P.header, alpha), side / 4, 0, std::max(1.5f, 2.5f * s));
    if (toggle.isOn)
        paint::text(dl, record_.regular(), side * 0.62f, ba, bb,
                    paint::utf8(static_cast<unsigned>(style::Icon::Check)),
                    paint::col({1, 1, 1, 1}, alpha), engine::TextAlign::Center);
    // The ring goes round the box alone, not round the toggle's whole area with its caption.
    if (item.focused) paint::focusRing(dl, ba, bb, side / 4, s, alpha);
}

void PanelPainter::noteField(const PlacedItem& item, ImDrawList& dl, const engine::InputField& in,
                             const Color& here) {
    const float s = item.lookScale;
    const ImVec2 a = item.la, b = item.lb;
    // A read-only input (a tile's name) shows its text; an editable one is drawn by ImGui.
    if (!in.interactable) {
        const Color ink = style::inkOn(here);
        const paint::Ink where =
            paint::text(dl, record_.bold(), in.fontSize * s * 1.1f, ImVec2(a.x + 10 * s, a.y), b,
                        in.text, paint::col(ink, item.alpha), engine::TextAlign::Left);
        // Noted with the same 1.1 factor it was drawn with, so the recorded size matches the
        // letters.
        record_.note(item, in.text, in.fontSize * 1.1f, ink, here, where);
        return;
    }
    // ImGui draws what is typed, from the field's left edge, centred in its height.
    const float px = in.fontSize * s;
    // Nothing is drawn in this branch; the place is worked out from the text's width. The 10 unit
    // inset has to match where the typed text really starts.
    const float w = paint::textWidth(record_.regular(), px, in.text);
    const ImVec2 ia(a.x + 10 * s, (a.y + b.y - px) / 2);
    // The right edge stops at the field's own, since longer text does not show beyond it.
    record_.note(item, in.text, in.fontSize, P.ink, here,
                 {ia, ImVec2(std::min(b.x, ia.x + w), ia.y + px), px});
}

} // namespace platform
