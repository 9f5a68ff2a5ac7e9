/*
 * Paints buttons and segmented selectors, and reports the text, colours and place of what it
 * writes to the shared PaintRecord. paintButton works out the look from role and state, then
 * either paints a flat button itself or hands over to paintRound, which adds the recording rings
 * and the microphone notice. The hovered, held and focused flags are read from the item, so they
 * must be set before painting. Later drawing covers earlier drawing, so the order of the calls is
 * the stacking order.
 */
#include "platform/imgui/ControlPainter.h"

#include <algorithm>

#include "audio/AudioRecorder.h"
#include "engine/Microphone.h"
#include "platform/imgui/ControlReadiness.h"
#include "platform/imgui/Paint.h"

namespace platform {

using engine::Color;
using engine::GameObject;
using style::Role;

namespace {

constexpr const char* kNoMicrophone = "No microphone found";
const auto& P = style::kPalette;

// The text a control shows: its own, else its first label's.
const engine::Text* captionOf(const GameObject& o) {
    if (const auto* t = o.getComponent<engine::Text>()) return t;
    for (auto& c : o.children())
        if (c->activeSelf())
            if (const auto* t = c->getComponent<engine::Text>()) return t;
    return nullptr;
}

} // namespace

// Roles without a case keep the secondary colours. The record button turns into a stop button
// while recording and the play button while playing, each by its own flag; without a recorder the
// item's icon stays.
ControlPainter::Face ControlPainter::faceOf(const PlacedItem& item,
                                            const AudioRecorder* recorder) const {
    Face face{P.secondary, P.onSecondary, item.icon};
    switch (item.role) {
    case Role::Primary:
        face.fill = P.primary;
        face.ink = P.onPrimary;
        break;
    case Role::Danger:
        face.fill = P.danger;
        face.ink = P.onDanger;
        break;
    case Role::Record:
        face.fill = P.record;
        face.ink = P.onRecord;
        if (recorder && recorder->isRecording) face.icon = style::Icon::Stop;
        break;
    case Role::PlayRound:
        face.fill = P.play;
        face.ink = P.onRecord;
        if (recorder && recorder->isPlaying) face.icon = style::Icon::Stop;
        break;
    default:
        break;
    }
    return face;
}

void ControlPainter::paintButton(const PlacedItem& item, ImDrawList& dl,
                                 const engine::Button& button) {
    const GameObject& o = *item.o;
    const float s = item.lookScale;
    float alpha = item.alpha;
    ImVec2 a = item.la, b = item.lb;
    // The same canAct test decides in ControlPresses whether a click does anything, so the faded
    // look and the behaviour agree.
    const bool disabled = !canAct(button);
    if (disabled) alpha *= 0.45f;
    // The recorder is looked for on the button's parent, not further up; it is null when the
    // parent has none.
    const auto* recorder = o.parent() ? o.parent()->getComponent<AudioRecorder>() : nullptr;
    Face face = faceOf(item, recorder);
    // Held is tested first because a pressed button is normally hovered as well. The shift moves
    // the local corners a and b alone; item.la and item.lb stay, so the recording rings don't move
    // with the press.
    if (item.held) {
        face.fill = paint::shaded(face.fill, -0.12f);
        a.y += 2 * s;
        b.y += 2 * s;
    } else if (item.hovered) {
        face.fill = paint::shaded(face.fill, 0.12f);
    }
    const engine::Text* caption = captionOf(o);
    const std::string text = caption ? caption->text : std::string();
    if (item.role == Role::Record || item.role == Role::PlayRound ||
        item.role == Role::IconButton) {
        paintRound(item, dl, face, a, b, alpha, text, recorder);
        return;
    }
    // Capped at half the height, so a low button gets fully rounded ends and no more.
    const float radius = std::min(style::kRadius.control * s, (b.y - a.y) / 2);
    paint::raised(dl, a, b, paint::col(face.fill, alpha), radius, s * (item.held ? 0.3f : 1),
                  alpha);
    if (item.role == Role::Secondary || item.role == Role::Plain)
        dl.AddRect(a, b, paint::col(P.onSecondary, alpha * 0.9f), radius, 0, 2.5f * s);
    record_.paintedOn(o, face.fill);
    const float px = (caption ? caption->fontSize : style::kType.body) * s;
    const paint::Ink where = paint::iconAndCaption(
        dl, record_.fontFor(item), px, ImVec2(a.x + 8 * s, a.y), ImVec2(b.x - 8 * s, b.y),
        face.icon, text, paint::col(face.ink, alpha), record_.leastPx());
    // Sizes are noted in logical units, so the pixels are divided by the scale: text drawn at 30
    // pixels with a scale of 1.5 is noted as 20. The size asked for stands in when no drawn size
    // came back.
    record_.note(item, text, (where.px > 0 ? where.px : px) / s, face.ink, face.fill, where);
    if (item.focused) paint::focusRing(dl, a, b, radius, s, alpha);
}

// Paints a circle as wide as the shorter side of the box, set against its top edge. In a box 100
// wide and 160 high the circle's centre is 50 below the top and the lower 60 stay free. The face
// arrives with the held or hover shade already applied.
void ControlPainter::paintRound(const PlacedItem& item, ImDrawList& dl, Face face, ImVec2 a,
                                ImVec2 b, float alpha, const std::string& text,
                                const AudioRecorder* recorder) {
    const GameObject& o = *item.o;
    const float s = item.lookScale;
    const Color below = record_.backgroundOf(o.parent());
    ImFont* font = record_.fontFor(item);
    const float d = std::min(b.x - a.x, b.y - a.y);
    const ImVec2 c((a.x + b.x) / 2, a.y + d / 2);
    const ImVec2 ca(c.x - d / 2, c.y - d / 2), cb(c.x + d / 2, c.y + d / 2);
    // An icon button takes neutral colours in place of those from faceOf: the track colour inside
    // a modal parent, else the surface colour. On a header background it is always the surface
    // colour, so that it stands out; that match is made on the red channel.
    if (item.role == Role::IconButton) {
        face.fill = o.parent() && o.parent()->modal ? P.track : P.surface;
        face.ink = P.header;
        if (record_.backgroundOf(o.parent()).r == P.header.r) face.fill = P.surface;
    }
    // Painted before the circle, which then covers the inner part of the halo.
    if (item.role == Role::Record && recorder && recorder->isRecording) paintRecordRings(item, dl);
    paint::raised(dl, ca, cb, paint::col(face.fill, alpha), d / 2, s * (item.held ? 0.3f : 1),
                  alpha);
    paint::text(dl, font, d * (item.role == Role::IconButton ? 0.42f : 0.4f), ca, cb,
                paint::utf8(static_cast<unsigned>(face.icon)), paint::col(face.ink, alpha),
                engine::TextAlign::Center);
    // Records the colour around the circle, where paintButton records its fill, because the word
    // of a round button stands below the circle and not on it.
    record_.paintedOn(o, below);
    // A big round button keeps its word under it.
    if (item.role != Role::IconButton && d >= 80 * s && !text.empty()) {
        const float px = style::kType.label * s;
        const float gap = 22 * s; // clear of the record button's rings; the same under each
        // The text box is 40 units wider than the button on both sides, leaving room for a word
        // longer than the circle is wide.
        const paint::Ink where = paint::text(dl, font, px, ImVec2(a.x - 40 * s, cb.y + gap),
                                             ImVec2(b.x + 40 * s, cb.y + gap + px * 1.3f), text,
                                             paint::col(P.ink, alpha), engine::TextAlign::Center);
        record_.note(item, text, style::kType.label, P.ink, below, where);
    }
    if ((item.role == Role::Record) && !record_.ctx().microphoneAvailable)
        paintNoMicrophone(item, dl, c, cb, d, alpha);
    if (item.focused) paint::focusRing(dl, ca, cb, d / 2, s, alpha);
}

void ControlPainter::paintNoMicrophone(const PlacedItem& item, ImDrawList& dl, ImVec2 c, ImVec2 cb,
                                       float d, float alpha) {
    const float s = item.lookScale;
    // A tenth of the circle's diameter in logical units, but at least the caption size, then back
    // to pixels. A circle of 300 pixels at scale 1.5 is 200 units wide, which gives 20 units or 30
    // pixels if the caption size is no larger.
    const float px = std::max(style::kType.caption, d / s * 0.1f) * s;
    const float w = paint::textWidth(record_.regular(), px, kNoMicrophone) + 20 * s;
    // A pill 1.6 text sizes high, set just inside the lower edge of the circle and 10 units wider
    // than the text at both ends.
    const ImVec2 na(c.x - w / 2, cb.y - px * 2.2f), nb(c.x + w / 2, cb.y - px * 0.6f);
    dl.AddRectFilled(na, nb, paint::col(P.surface, alpha), (nb.y - na.y) / 2);
    const paint::Ink where = paint::text(dl, record_.regular(), px, na, nb, kNoMicrophone,
                                         paint::col(P.danger, alpha), engine::TextAlign::Center);
    record_.note(item, kNoMicrophone, px / s, P.danger, P.surface, where);
    record_.listText(kNoMicrophone);
}

// The item must have a parent, as it is dereferenced without a test. paintRound ensures this by
// calling here only with a recorder, which paintButton found on that parent.
void ControlPainter::paintRecordRings(const PlacedItem& item, ImDrawList& dl) {
    const float s = item.lookScale;
    const ImVec2 a = item.la, b = item.lb;
    const float d = std::min(b.x - a.x, b.y - a.y);
    const ImVec2 c((a.x + b.x) / 2, a.y + d / 2);
    const auto* recorder = item.o->parent()->getComponent<AudioRecorder>();
    const RenderContext& ctx = record_.ctx();
    // The live level: a halo that swells with the voice.
    const float level = ctx.capturing ? std::clamp(ctx.inputLevel, 0.f, 1.f) : 0.f;
    // The halo reaches 8 units past the button in silence and 34 at full level; a level of 0.5
    // gives 21. It also grows more opaque, from 0.18 to 0.48.
    dl.AddCircleFilled(c, d / 2 + (8 + 26 * level) * s,
                       paint::col(P.record, item.alpha * (0.18f + 0.3f * level)));
    // The time left of the take: a ring that empties.
    float left = 1;
    // With 48000 of 192000 samples recorded, 0.75 of the ring is left. Without a clip, or with one
    // of no samples, the ring stays full and nothing is divided by zero.
    if (recorder && recorder->soundRecorded && recorder->soundRecorded->samples() > 0)
        left = 1 - static_cast<float>(engine::Microphone::GetPosition("")) /
                       static_cast<float>(recorder->soundRecorded->samples());
    const float r = d / 2 + 14 * s;
    // The full track goes down first and the remaining part is drawn over it.
    dl.AddCircle(c, r, paint::col(P.track, item.alpha), 64, 7 * s);
    paint::ring(dl, c, r, left, paint::col(P.ink, item.alpha), 7 * s);
}

void ControlPainter::paintSelector(const PlacedItem& item, ImDrawList& dl,
                                   const engine::HorizontalSelector& sel) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = item.la, b = item.lb;
    const int n = std::max(1, static_cast<int>(sel.items.size()));
    const float w = (b.x - a.x) / static_cast<float>(n);
    const float radius = std::min(style::kRadius.control * s, (b.y - a.y) / 2);
    paint::raised(dl, a, b, paint::col(P.surface, alpha), radius, s, alpha);
    ImFont* bold = record_.bold();
    for (int i = 0; i < n; ++i) {
        const ImVec2 sa(a.x + w * static_cast<float>(i), a.y), sb(sa.x + w, b.y);
        const bool on = i == sel.index;
        // The selected segment is a filled box inset by 4 units, its radius smaller by the same 4
        // so that its corners follow the outer ones. Other segments draw a divider on their left
        // edge, except the first and the one right after the selection. With four segments and
        // index 1, just the last one draws a divider.
        if (on)
            dl.AddRectFilled(ImVec2(sa.x + 4 * s, sa.y + 4 * s), ImVec2(sb.x - 4 * s, sb.y - 4 * s),
                             paint::col(P.header, alpha), radius - 4 * s);
        else if (i > 0 && i != sel.index + 1)
            dl.AddLine(ImVec2(sa.x, sa.y + 14 * s), ImVec2(sa.x, sb.y - 14 * s),
                       paint::col(P.track, alpha), 2 * s);
        const std::string& title = sel.items[static_cast<std::size_t>(i)].title;
        const Color ink = on ? P.onHeader : P.onSecondary;
        const paint::Ink where = paint::text(dl, bold, style::kType.label * s, sa, sb, title,
                                             paint::col(ink, alpha), engine::TextAlign::Center);
        record_.note(item, title, style::kType.label, ink, on ? P.header : P.surface, where);
    }
    // The outline comes after the segments so that they can't cover it.
    dl.AddRect(a, b, paint::col(P.header, alpha), radius, 0, 2.5f * s);
    if (item.focused) paint::focusRing(dl, a, b, radius, s, alpha);
}

} // namespace platform
