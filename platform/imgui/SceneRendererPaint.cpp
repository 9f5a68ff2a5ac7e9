// How the renderer paints each element in the game's style (scene/Style.h): buttons by their
// role, cards, header bars, the record button's rings, result bars, the podium.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "audio/AudioRecorder.h"
#include "engine/Microphone.h"
#include "menu/SubsectionUI.h"
#include "platform/imgui/Paint.h"
#include "platform/imgui/SceneRenderer.h"
#include "platform/imgui/SceneRendererItem.h"
#include "platform/imgui/ShownRound.h"
#include "round/MainGameLoop.h"
#include "round/ScoreRowText.h"
#include "state/ControlGuards.h"
#include "state/Globals.h"
#include "state/player.h"

namespace platform {

using engine::Color;
using engine::GameObject;
using style::Role;

namespace {

// The same string is measured, painted and recorded in paintButton, so the plate behind it fits
// the words.
constexpr const char* kNoMicrophone = "No microphone found";
const auto& P = style::kPalette;

// Cubic ease: quick at first, slow at the end, so 0.5 gives 0.875. The clamp lets callers pass a
// time before the start (negative) or past the end and get 0 or 1.
float easeOut(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return 1 - (1 - u) * (1 - u) * (1 - u);
}

// A positive amount mixes towards white, a negative one towards black; the target takes the
// colour's own alpha so that shading leaves the transparency alone.
Color shaded(const Color& c, float amount) {
    return amount > 0 ? paint::mix(c, {1, 1, 1, c.a}, amount)
                      : paint::mix(c, {0, 0, 0, c.a}, -amount);
}

// The text a control shows: its own, else its first label's.
const engine::Text* captionOf(const GameObject& o) {
    // The element's own text wins. After that only direct children that are active count, in
    // order, so a label nested deeper is not found and the result can be null.
    if (const auto* t = o.getComponent<engine::Text>()) return t;
    for (auto& c : o.children())
        if (c->activeSelf())
            if (const auto* t = c->getComponent<engine::Text>()) return t;
    return nullptr;
}

// "85.5%" (or "85,5%") as a number; false when the text is not a score.
bool scoreValue(const std::string& text, float& value) {
    // The percent sign is cut off and a comma becomes a point before parsing. The number must use
    // up all that is left: "8x%" fails on the x, and a lone "%" fails because strtof consumed
    // nothing.
    if (text.empty() || text.back() != '%') return false;
    std::string digits = text.substr(0, text.size() - 1);
    std::replace(digits.begin(), digits.end(), ',', '.');
    char* end = nullptr;
    value = std::strtof(digits.c_str(), &end);
    return end && *end == '\0' && end != digits.c_str();
}

// Takes the bare number of a medal and the ordinal of a podium block alike; any other place, such
// as "4", gets the neutral track colour.
Color medalColour(const std::string& place) {
    if (place == "1" || place == "1st") return P.gold;
    if (place == "2" || place == "2nd") return P.silver;
    if (place == "3" || place == "3rd") return P.bronze;
    return P.track;
}

// The round's done control can act once the player has recorded and nothing records.
bool doneCanAct() {
    // With no round on show there is nothing to finish, so the answer is false. The index is
    // tested for its sign and against the size of records before it is used, and the record itself
    // may be null.
    const MainGameLoop* loop = shownRound();
    if (!loop || Globals::isRecording) return false;
    const auto i = static_cast<std::size_t>(loop->playerIndex);
    return loop->playerIndex >= 0 && i < loop->records.size() && loop->records[i] &&
           loop->records[i]->soundRecorded;
}

// A slot's play button does nothing while its own slot records.
bool playCanAct(const engine::Button& button) {
    // The walk starts at the button itself and stops at the nearest AudioRecorder above it, so a
    // recording in another slot does not block this one. A play button outside any slot can act.
    for (const GameObject* o = &button.gameObject(); o; o = o->parent())
        if (const auto* slot = o->getComponent<AudioRecorder>()) return !slot->isRecording;
    return true;
}

} // namespace

// The general refusals come first, then the rules tied to an operation's name. paintButton fades a
// button by this answer and note() records it, so a new rule here changes both.
bool SceneRenderer::canAct(const engine::Button& button) {
    if (!button.interactable) return false;
    // A guarded control is disabled while its handler would drop the press (a turn's record
    // button while the phone is handed over, a category's page while it is rebuilt).
    if (ControlGuards::held(button.operation)) return false;
    if (button.operation == "TransitionPlayer") return doneCanAct();
    if (button.operation == "play" || button.operation == "playCat") return playCanAct(button);
    return true;
}

// An element without an entry counts as just arrived. find() is used because operator[] would add
// an entry, which a const method cannot do.
float SceneRenderer::ageOf(const GameObject& o) const {
    auto it = age_.find(&o);
    return it == age_.end() ? 0.f : it->second.first;
}

// A missing bold face falls back to the regular one, and a missing regular face to ImGui's current
// font, so text is still drawn when the context names no fonts.
ImFont* SceneRenderer::fontFor(const Item& item) const {
    ImFont* regular = ctx_->font ? ctx_->font : ImGui::GetFont();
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

// Starts at the element itself and climbs to the nearest one with a recorded colour. Parents
// therefore have to be painted before their children, or a child would judge its ink against the
// wrong colour.
Color SceneRenderer::backgroundOf(const GameObject* o) const {
    for (; o; o = o->parent())
        if (auto it = background_.find(o); it != background_.end()) return it->second;
    return P.canvas;
}

// The sources are tried from the surest to the weakest: a player set by the style, the round's
// current player for the pass card, the results row's number, then a search by name. Two players
// with the same name resolve to the first in the list, which is why the row's number is tried
// before the search. -1 means no player.
int SceneRenderer::playerOf(const Item& item) const {
    if (item.styled && item.styled->player >= 0) return item.styled->player;
    if (item.role == Role::PassCard)
        if (const MainGameLoop* loop = shownRound()) return loop->playerIndex;
    const auto* t = item.o->getComponent<engine::Text>();
    // A results row knows its player; a row that shows another name (a podium place, whose
    // number is left at its start value) goes by the name it shows.
    if (const GameObject* row = item.o->parent())
        if (const auto* r = row->getComponent<ScoreRowText>(); r && t && r->playerText.get() == t)
            if (r->playerNumber >= 0 &&
                static_cast<std::size_t>(r->playerNumber) < Globals::playerList.size() &&
                Globals::playerList[r->playerNumber] &&
                Globals::playerList[r->playerNumber]->playerName == t->text)
                return r->playerNumber;
    if (t)
        for (std::size_t i = 0; i < Globals::playerList.size(); ++i)
            if (Globals::playerList[i] && Globals::playerList[i]->playerName == t->text)
                return static_cast<int>(i);
    return -1;
}

// Keeps a record of a painted text for drawnTexts(). The font size is in logical units while the
// box in `where` is in window pixels, so callers that computed a size in pixels divide it by the
// look's scale first.
void SceneRenderer::note(const Item& item, const std::string& text, float fontSize,
                         const Color& ink, const Color& background, const paint::Ink& where) {
    // An element faded out to almost nothing is left out, since nobody could read its text.
    if (text.empty() || item.alpha <= 0.01f) return;
    const auto* b = item.o->getComponent<engine::Button>();
    const bool disabled = b && !canAct(*b);
    DrawnText d{text, engine::ui::pathOf(*item.o), fontSize, ink, background, disabled};
    // A zero px means that no place is known for the text; the record then keeps its default box.
    if (where.px > 0) {
        d.x = where.a.x;
        d.y = where.a.y;
        d.width = where.b.x - where.a.x;
        d.height = where.b.y - where.a.y;
        d.px = where.px;
        const auto& clip = clipsTopBottom_[static_cast<std::size_t>(item.clip)];
        // Half a pixel of tolerance keeps rounding from marking a text that just touches the edge
        // as cut off.
        d.clipped = where.a.y < clip.first - 0.5f || where.b.y > clip.second + 0.5f;
    }
    drawn_.push_back(d);
}

// The result is in window pixels: with a pixelRatio of 2 it is 25. paintText and paintButton hand
// it on as the least size when a text has to shrink.
float SceneRenderer::leastPx() const {
    // Text stays at 12 CSS pixels or more (a little over, against rounding).
    return 12.5f * ctx_->layout.pixelRatio;
}

// Paints one element and records the colour it leaves behind for its children. Items have to
// arrive parents first, because backgroundOf() reads what earlier calls stored.
void SceneRenderer::paint(Item& item, ImDrawList& dl) {
    const GameObject& o = *item.o;
    const ImGuiIO& io = ImGui::GetIO();
    if (item.backdrop) {
        dl.AddRectFilled(ImVec2(0, 0), io.DisplaySize, paint::col(P.scrim, item.alpha));
        // The scrim is see-through, so the colour recorded is the blend over what lies below; a
        // later contrast check then works with what is really seen.
        background_[&o] = style::over(P.scrim, backgroundOf(o.parent()));
        return;
    }
    const auto& clip = clipsTopBottom_[static_cast<std::size_t>(item.clip)];
    // The header bar reaches up to the window's top edge, over the band above the canvas.
    const bool header = item.role == Role::Header;
    // The last argument intersects this rectangle with the one already in force. Each way out
    // below has to pop it again, or the following items would be clipped by it too.
    dl.PushClipRect(ImVec2(0, header ? 0.f : clip.first), ImVec2(io.DisplaySize.x, clip.second),
                    true);
    // The parent's colour stands until the element paints a surface of its own; paintPanel and
    // paintButton then overwrite the entry. A text on a bare element so finds the colour that
    // shows through.
    background_[&o] = backgroundOf(o.parent());
    if (item.insideControl) { // drawn by its control
        dl.PopClipRect();
        return;
    }
    // Button is tested first, so an element with both components is painted as a button. A button
    // and a selector draw their own words, which is why the text step below leaves them out.
    if (const auto* button = o.getComponent<engine::Button>())
        paintButton(item, dl, *button);
    else if (const auto* s = o.getComponent<engine::HorizontalSelector>())
        paintSelector(item, dl, *s);
    else
        paintPanel(item, dl);
    // The text comes after the panel for two reasons: it has to lie on top of the fill, and
    // paintText reads the background colour that paintPanel has just stored.
    if (!o.getComponent<engine::Button>() && !o.getComponent<engine::HorizontalSelector>())
        if (const auto* t = o.getComponent<engine::Text>()) paintText(item, dl, *t);
    dl.PopClipRect();
}

// Works in three stages: an image with a texture is drawn and ends the call; otherwise the role
// picks a surface and its colour `here`; then the extras (spinner, arrow, heading, toggle box,
// field text) go on top, with their ink chosen against `here`.
void SceneRenderer::paintPanel(Item& item, ImDrawList& dl) {
    const GameObject& o = *item.o;
    const float s = item.lookScale, alpha = item.alpha;
    ImVec2 a = item.la, b = item.lb;
    const Color below = backgroundOf(o.parent());
    const auto* img = o.getComponent<engine::Image>();
    // Null when any link is missing or the source returns nothing; the element is then painted as
    // a plain surface like the others.
    void* tex = img && img->sprite && img->sprite->texture && ctx_->textures
                    ? ctx_->textures->textureOf(*img->sprite->texture)
                    : nullptr;
    if (tex) { // the analysis diagrams
        const auto& t = *img->sprite->texture;
        engine::Rect r = img->sprite->rect;
        // An empty sprite rectangle stands for the whole texture. In a texture 100 pixels high, a
        // rectangle at y 20 with height 30 runs from v 0.5 at the top of the box to v 0.2 at the
        // bottom.
        if (r.width <= 0 || r.height <= 0) r = {0, 0, float(t.width()), float(t.height())};
        // Texture rows run bottom to top; ImGui's v runs top to bottom.
        dl.AddImage(static_cast<ImTextureID>(tex), a, b,
                    ImVec2(r.x / t.width(), (r.y + r.height) / t.height()),
                    ImVec2((r.x + r.width) / t.width(), r.y / t.height()),
                    paint::col(img->color, alpha));
        // Nothing more is stored, so children of the picture still get the parent's colour as
        // their background.
        return;
    }
    const bool dialog = isDialog(o);
    const auto* in = o.getComponent<engine::InputField>();
    const auto* toggle = o.getComponent<engine::Toggle>();
    const float cardRadius = style::kRadius.card * s;
    Color here = below;
    switch (item.role) {
    case Role::Header: {
        // The bar spans the window's full width whatever the canvas's margins. When its top lies
        // at the canvas's top, within a pixel, or above it, it starts at row 0; lower down it
        // keeps its own top. Only the bottom corners are rounded.
        here = P.header;
        dl.AddRectFilled(ImVec2(0, a.y <= ctx_->layout.origin.y + 1 ? 0.f : a.y),
                         ImVec2(ImGui::GetIO().DisplaySize.x, b.y), paint::col(here, alpha),
                         style::kRadius.card * s, ImDrawFlags_RoundCornersBottom);
        break;
    }
    case Role::SoundCard: {
        // The category's colour is blended over the canvas so that `here` is what is really seen.
        // A colour with zero alpha falls back to the header's.
        Color c = Globals::currentQuiz ? Globals::currentQuiz->catColor : Color{};
        here = c.a > 0 ? style::over(c, P.canvas) : P.header;
        paint::raised(dl, a, b, paint::col(here, alpha), cardRadius, s, alpha);
        break;
    }
    case Role::PassCard: {
        here = P.surface;
        // The player's colour fills a strip 110 units high over the raised card, rounded at the
        // top only so that its lower edge meets the card in a straight line. `here` stays the
        // surface colour, because the heading and the children sit below that strip or are judged
        // against the card.
        const Color mine = style::playerColour(playerOf(item));
        paint::raised(dl, a, b, paint::col(here, alpha), cardRadius, s, alpha);
        dl.AddRectFilled(a, ImVec2(b.x, a.y + 110 * s), paint::col(mine, alpha), cardRadius,
                         ImDrawFlags_RoundCornersTop);
        paint::text(dl, fontFor(item), 64 * s, a, ImVec2(b.x, a.y + 110 * s),
                    paint::utf8(static_cast<unsigned>(style::Icon::Users)),
                    paint::col({1, 1, 1, 1}, alpha), engine::TextAlign::Center);
        break;
    }
    case Role::Tile: {
        // The tile takes its image's colour, or the surface colour without an image, blended over
        // what is below; the ink of its count is chosen against that blend.
        here = style::over(img ? img->color : P.surface, below);
        paint::raised(dl, a, b, paint::col(here, alpha), style::kRadius.control * s, s, alpha);
        if (const auto* ui = o.getComponent<SubsectionUI>(); ui && ui->subsec) {
            const std::size_t n = ui->subsec->questionList.size();
            // Gives "0 sounds", "1 sound", "2 sounds". The words sit in a band 24 units high, from
            // 30 to 6 units above the tile's bottom edge.
            const std::string count = std::to_string(n) + (n == 1 ? " sound" : " sounds");
            const Color ink = style::inkOn(here);
            const ImVec2 ca(a.x + 18 * s, b.y - 30 * s), cb(a.x + 250 * s, b.y - 6 * s);
            const paint::Ink where = paint::text(dl, ctx_->font ? ctx_->font : ImGui::GetFont(),
                                                 style::kType.caption * s, ca, cb, count,
                                                 paint::col(ink, alpha), engine::TextAlign::Left);
            note(item, count, style::kType.caption, ink, here, where);
            if (ctx_->listTexts) texts_.push_back(count);
        }
        break;
    }
    case Role::Row:
        // A row that has an image is painted white whatever the image's own colour is; one without
        // takes the surface colour.
        here = style::over(img ? Color{1, 1, 1, 1} : P.surface, below);
        paint::raised(dl, a, b, paint::col(here, alpha), style::kRadius.control * s, s, alpha);
        break;
    default:
        // The remaining roles are told apart by what the element holds: a card or dialog, an
        // editable field, or a visible image. An element with none of these paints nothing and
        // passes the parent's colour on.
        if (dialog || item.role == Role::Card || item.role == Role::Spinner ||
            item.role == Role::Tutorial) {
            here = P.surface;
            paint::raised(dl, a, b, paint::col(here, alpha), cardRadius, s, alpha);
        } else if (in && in->interactable) {
            here = P.surface;
            // Both tests are needed: the field has to be among those being edited and ImGui has to
            // have an active item. The frame then turns from a soft 2 unit line into a 3 unit one
            // in the focus colour.
            const bool typing = editing_.count(in) && ImGui::IsAnyItemActive();
            dl.AddRectFilled(a, b, paint::col(here, alpha), style::kRadius.chip * s);
            dl.AddRect(a, b, paint::col(typing ? P.focus : P.inkSoft, alpha),
                       style::kRadius.chip * s, 0, (typing ? 3.f : 2.f) * s);
        } else if (img && img->color.a > 0 && !in) { // a tile's name sits on the tile itself
            // The image's own, perhaps see-through, colour is painted, while the blend is kept as
            // the background. An element with no parent or no grandparent counts as a page and
            // gets square corners; others get a radius of at most half their height.
            here = style::over(img->color, below);
            const bool page = !o.parent() || !o.parent()->parent();
            dl.AddRectFilled(a, b, paint::col(img->color, alpha),
                             page ? 0.f : std::min(style::kRadius.control * s, (b.y - a.y) / 2));
        }
        break;
    }
    // Stored after the role is settled, so that this element's own text and its children are set
    // against the surface just painted.
    background_[&o] = here;
    const bool card = dialog || item.role == Role::Card || item.role == Role::Spinner ||
                      item.role == Role::Tutorial || item.role == Role::Tile ||
                      item.role == Role::Row || item.role == Role::SoundCard ||
                      item.role == Role::PassCard;
    // Only raised surfaces are listed for cards(). The last value tells whether the card sticks
    // out of its clip at the top or bottom by more than half a pixel.
    if (card && alpha > 0.01f) {
        const auto& clip = clipsTopBottom_[static_cast<std::size_t>(item.clip)];
        cards_.push_back({engine::ui::pathOf(o), a.x, a.y, b.x - a.x, b.y - a.y,
                          a.y < clip.first - 0.5f || b.y > clip.second + 0.5f});
    }

    if (item.role == Role::Spinner) {
        // Above the words on a card, at the left of a strip.
        const bool strip = b.y - a.y < 100 * s;
        // Under 100 units high, the spinner sits 34 units from the left, centred in the height, at
        // half the size; otherwise it is centred across the card, 62 units down.
        const ImVec2 at =
            strip ? ImVec2(a.x + 34 * s, (a.y + b.y) / 2) : ImVec2((a.x + b.x) / 2, a.y + 62 * s);
        paint::spinner(dl, at, (strip ? 15.f : 30.f) * s, time_, alpha);
    }
    if (item.role == Role::Tutorial) {
        // It points up at the record button it explains, short enough to stay clear of the
        // button's word on the shortest screen.
        const float cx = (a.x + b.x) / 2;
        // The arrow's base starts one pixel inside the card, so no gap shows between the two, and
        // its tip ends 8 units above the edge. The outline follows last and runs across the base.
        dl.AddTriangleFilled(ImVec2(cx - 14 * s, a.y + 1), ImVec2(cx + 14 * s, a.y + 1),
                             ImVec2(cx, a.y - 8 * s), paint::col(P.surface, alpha));
        dl.AddRect(a, b, paint::col(P.header, alpha), cardRadius, 0, 3 * s);
    }
    // A panel that also has a Text gets its prefix in front of that text in paintText; painting it
    // here too would show it twice.
    if (item.styled && !item.styled->prefix.empty() && !o.getComponent<engine::Text>()) {
        // A panel's own heading.
        const float px = style::kType.title * s;
        // The heading's band begins 20 units below the top and is 1.3 times the font size high.
        const ImVec2 ha(a.x, a.y + 20 * s), hb(b.x, a.y + 20 * s + px * 1.3f);
        const Color ink = item.role == Role::PassCard ? P.inkSoft : style::inkOn(here);
        ImFont* bold = ctx_->boldFont ? ctx_->boldFont : ImGui::GetFont();
        const paint::Ink where = paint::iconAndCaption(dl, bold, px, ha, hb, item.icon,
                                                       item.styled->prefix, paint::col(ink, alpha));
        note(item, item.styled->prefix, style::kType.title, ink, here, where);
        if (ctx_->listTexts) texts_.push_back(item.styled->prefix);
    }
    if (toggle) {
        // The box is at most 40 units and leaves 4 above and below: a toggle 60 units high gets a
        // box of 40, one 40 high a box of 32. paintText moves the label right to clear it, so a
        // change of size here has to be matched there.
        const float side = std::min(b.y - a.y - 8 * s, 40 * s);
        const ImVec2 ba(a.x + 4 * s, (a.y + b.y - side) / 2), bb(ba.x + side, ba.y + side);
        const Color box = toggle->isOn ? P.header : P.surface;
        dl.AddRectFilled(ba, bb, paint::col(box, alpha), side / 4);
        dl.AddRect(ba, bb, paint::col(P.header, alpha), side / 4, 0, std::max(1.5f, 2.5f * s));
        if (toggle->isOn)
            paint::text(dl, ctx_->font ? ctx_->font : ImGui::GetFont(), side * 0.62f, ba, bb,
                        paint::utf8(static_cast<unsigned>(style::Icon::Check)),
                        paint::col({1, 1, 1, 1}, alpha), engine::TextAlign::Center);
        if (item.focused) paint::focusRing(dl, ba, bb, side / 4, s, alpha);
    }
    // A read-only input (a tile's name) shows its text; an editable one is drawn by ImGui.
    if (in && !in->interactable) {
        // Painted a tenth larger than the field's own font size, and recorded at that size too.
        const Color ink = style::inkOn(here);
        ImFont* bold = ctx_->boldFont ? ctx_->boldFont : ImGui::GetFont();
        const paint::Ink where =
            paint::text(dl, bold, in->fontSize * s * 1.1f, ImVec2(a.x + 10 * s, a.y), b, in->text,
                        paint::col(ink, alpha), engine::TextAlign::Left);
        note(item, in->text, in->fontSize * 1.1f, ink, here, where);
    } else if (in) {
        // ImGui draws what is typed, from the field's left edge, centred in its height.
        const float px = in->fontSize * s;
        // Nothing is painted in this branch. The place is worked out from the text's width only to
        // record it, and it ends at the field's right edge when the text is longer.
        const float w = paint::textWidth(ctx_->font ? ctx_->font : ImGui::GetFont(), px, in->text);
        const ImVec2 ia(a.x + 10 * s, (a.y + b.y - px) / 2);
        note(item, in->text, in->fontSize, P.ink, here,
             {ia, ImVec2(std::min(b.x, ia.x + w), ia.y + px), px});
    }
}

// Adjusts the box, the words and the ink by role, then shares one ending that fits the size,
// checks the contrast, draws and records. Logo, Chip, Medal and Podium draw everything themselves
// and return early, so they skip that fitting and contrast check.
void SceneRenderer::paintText(Item& item, ImDrawList& dl, const engine::Text& t) {
    const GameObject& o = *item.o;
    const float s = item.lookScale, alpha = item.alpha;
    ImVec2 a = item.la, b = item.lb;
    // An element with children keeps its text inside the title band, so that it does not run over
    // them.
    if (item.titleHeight > 0) b.y = std::min(b.y, a.y + item.titleHeight);
    // Makes room for the toggle's box: with a height of 60 units the box covers 4 to 44 and the
    // label starts at 56.
    if (o.getComponent<engine::Toggle>()) a.x += std::min(b.y - a.y, 40 * s) + 16 * s;
    const Color bg = backgroundOf(&o);
    ImFont* font = fontFor(item);
    float size = t.fontSize;
    std::string shown = t.text;
    // A score bar is left out because its text is parsed as a number below, and words in front
    // would make scoreValue() fail. Empty text stays empty, so a prefix does not appear by itself.
    if (item.styled && item.role != Role::ScoreBar && !shown.empty())
        shown = item.styled->prefix + shown;
    Color ink = t.color;
    switch (item.role) {
    case Role::Header:
        ink = P.onHeader;
        // Clear of the round controls at the bar's ends (back, leave).
        if (b.x - a.x > 300 * s) {
            // Both ends give up the same 84 units, so a centred title stays centred in the bar. A
            // bar of 300 units or less keeps its full width for the words.
            a.x += 84 * s;
            b.x -= 84 * s;
        }
        break;
    case Role::Logo: {
        paint::levelBars(dl, ImVec2((a.x + b.x) / 2, a.y + 34 * s), 56 * s, time_, s, alpha);
        // The name in the players' colours, letter by letter.
        const float px = size * s;
        // The full width is measured first to centre the name; x then moves on by each letter's
        // own width.
        float x = (a.x + b.x) / 2 - paint::textWidth(font, px, shown) / 2;
        const float y = b.y - px * 1.1f;
        const paint::Ink where{ImVec2(x, y), ImVec2(x + paint::textWidth(font, px, shown), y + px),
                               px};
        int i = 0;
        for (char ch : shown) {
            const char one[2] = {ch, 0};
            // Every second letter has the header's colour and those between run through nine
            // player colours: letter 0 takes player 0, letter 2 player 1, and letter 18 is back at
            // player 0.
            const Color c = i % 2 ? P.header : style::playerColour((i / 2) % 9);
            dl.AddText(font, px, ImVec2(x, y), paint::col(c, alpha), one);
            x += paint::textWidth(font, px, one);
            ++i;
        }
        // The name is recorded once as a whole, with the header's colour standing for all its
        // letters.
        note(item, shown, size, P.header, bg, where);
        return;
    }
    case Role::PlayerName:
        // This is only the wish: if the player's colour is too faint on the background, the
        // contrast check at the end replaces it.
        ink = style::playerColour(playerOf(item));
        break;
    case Role::Kicker:
        ink = P.inkSoft;
        break;
    case Role::Chip: {
        if (shown.empty()) return; // no tag without a word on it
        // The tag is as wide as its words plus 16 units on each side. It lies against the right
        // edge for right-aligned text and is centred in the box for the other alignments.
        const float w = paint::textWidth(font, size * s, shown) + 32 * s;
        const float cx = t.align == engine::TextAlign::Right ? b.x - w : (a.x + b.x - w) / 2;
        const Color chip = paint::mix(P.header, P.surface, 0.86f);
        dl.AddRectFilled(ImVec2(cx, a.y), ImVec2(cx + w, b.y), paint::col(chip, alpha),
                         (b.y - a.y) / 2);
        const paint::Ink where =
            paint::text(dl, font, size * s, ImVec2(cx, a.y), ImVec2(cx + w, b.y), shown,
                        paint::col(P.header, alpha), engine::TextAlign::Center);
        note(item, shown, size, P.header, chip, where);
        return;
    }
    case Role::Medal: {
        // The disc takes the shorter side of the box, and the number's size follows from the disc,
        // not from the text's font size. Dividing by s turns that size back into logical units for
        // the record.
        const float d = std::min(b.x - a.x, b.y - a.y);
        const ImVec2 c((a.x + b.x) / 2, (a.y + b.y) / 2);
        const Color m = medalColour(shown);
        dl.AddCircleFilled(c, d / 2, paint::col(m, alpha));
        dl.AddCircle(c, d / 2 - 2 * s, paint::col(shaded(m, -0.15f), alpha), 0, 2.5f * s);
        const paint::Ink where = paint::text(dl, font, d * 0.45f, a, b, shown,
                                             paint::col(P.ink, alpha), engine::TextAlign::Center);
        note(item, shown, d * 0.45f / s, P.ink, m, where);
        return;
    }
    case Role::ScoreBar: {
        // The bar fills to the score while the number counts up to it; the last frames show
        // the game's own text.
        auto& [seenText, since] = scoreSince_[&t];
        // The clock is kept per Text and restarts when its words change, so a new score fills the
        // bar from zero again. A text seen for the first time differs from the empty entry just
        // made and starts the same way.
        if (seenText != shown) {
            seenText = shown;
            since = time_;
        }
        float value = 0;
        const bool isScore = scoreValue(shown, value);
        // The delay grows with item.index, so bars start one after another; an element without a
        // grandparent starts at once.
        const float delay =
            style::kMotion.rowStagger *
            static_cast<float>(o.parent() ? o.parent()->parent() ? item.index : 0 : 0);
        // Until the delay has passed the quotient is negative and easeOut() holds it at 0, so the
        // bar stays empty and the number at zero.
        const float u =
            easeOut((static_cast<float>(time_ - since) - delay) / style::kMotion.scoreFill);
        const float barH = 12 * s;
        const ImVec2 ta(a.x, b.y - barH), tb(b.x, b.y);
        dl.AddRectFilled(ta, tb, paint::col(P.track, alpha), barH / 2);
        // The colour comes from the row's player number; with no parent or no ScoreRowText on it,
        // -1 is passed.
        const Color mine = style::playerColour(o.parent() ? [&] {
            const auto* row = o.parent()->getComponent<ScoreRowText>();
            return row ? row->playerNumber : -1;
        }()
                                                          : -1);
        // A score of 80% with u at 0.5 fills 40% of the track. The clamp keeps a score over 100
        // inside it.
        if (isScore && value > 0)
            dl.AddRectFilled(
                ta, ImVec2(ta.x + (tb.x - ta.x) * std::clamp(value / 100, 0.f, 1.f) * u, tb.y),
                paint::col(mine, alpha), barH / 2);
        if (isScore && u < 1) {
            // While counting, the number is written with one decimal and the separator of the
            // game's text: "80,0%" at u 0.5 shows "40,0%". Once u reaches 1 this is skipped and
            // the original words appear unchanged.
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1f%%", value * u);
            shown = buf;
            if (t.text.find(',') != std::string::npos)
                std::replace(shown.begin(), shown.end(), '.', ',');
        }
        // The number gets the space above the bar, 14 units less than the full height, so the two
        // do not overlap.
        b.y -= barH + 2 * s;
        ink = P.ink;
        break;
    }
    case Role::Podium: {
        // A block of the podium rising from the floor, in the place's colour.
        const float u = easeOut(ageOf(o) / style::kMotion.podiumRise);
        const ImVec2 top(a.x, b.y - (b.y - a.y) * u);
        const Color m = medalColour(shown);
        paint::raised(dl, top, b, paint::col(m, alpha), style::kRadius.control * s, s, alpha);
        const bool first = shown == "1st";
        const ImVec2 la(a.x, top.y + 12 * s), lb(b.x, top.y + 12 * s + 70 * s);
        if (first)
            paint::text(dl, font, 44 * s, ImVec2(a.x, top.y + 10 * s), ImVec2(b.x, top.y + 60 * s),
                        paint::utf8(static_cast<unsigned>(style::Icon::Trophy)),
                        paint::col(P.ink, alpha), engine::TextAlign::Center);
        // On the first place the number moves down 50 units to leave room for the trophy above it.
        const ImVec2 ra(la.x, first ? la.y + 50 * s : la.y), rb(lb.x, first ? lb.y + 50 * s : lb.y);
        const paint::Ink where = paint::text(dl, font, 40 * s, ra, rb, shown,
                                             paint::col(P.ink, alpha), engine::TextAlign::Center);
        note(item, shown, 40, P.ink, m, where);
        return;
    }
    default:
        break;
    }
    // A long text in a fixed box (a message naming a file) gets smaller rather than spill.
    if (s > 0) size = paint::fittingSize(font, size * s, a, b, shown, leastPx()) / s;
    // This has to follow the fitting, because the contrast needed depends on the final size.
    if (style::contrast(ink, bg) < style::neededContrast(size)) ink = style::inkOn(bg);
    const paint::Ink where =
        paint::text(dl, font, size * s, a, b, shown, paint::col(ink, alpha), t.align);
    note(item, shown, size, ink, bg, where);
}

// Picks the colours and icon by role, adjusts them to the state, then paints either a disc or a
// wide button. The disc branch returns early, since its word lies below it and not inside.
void SceneRenderer::paintButton(Item& item, ImDrawList& dl, const engine::Button& button) {
    const GameObject& o = *item.o;
    const float s = item.lookScale;
    float alpha = item.alpha;
    ImVec2 a = item.la, b = item.lb;
    const Color below = backgroundOf(o.parent());
    const bool disabled = !canAct(button);
    // The fade applies to all that is painted here through the local alpha; item.alpha stays as it
    // was, so note() still judges visibility by the element's own fade.
    if (disabled) alpha *= 0.45f;
    // Only the direct parent is asked, so the record and play buttons have to sit right under
    // their slot for the stop icon to appear.
    const auto* recorder = o.parent() ? o.parent()->getComponent<AudioRecorder>() : nullptr;
    Color fill = P.secondary, ink = P.onSecondary;
    style::Icon icon = item.icon;
    switch (item.role) {
    case Role::Primary:
        fill = P.primary;
        ink = P.onPrimary;
        break;
    case Role::Danger:
        fill = P.danger;
        ink = P.onDanger;
        break;
    case Role::Record:
        fill = P.record;
        ink = P.onRecord;
        if (recorder && recorder->isRecording) icon = style::Icon::Stop;
        break;
    case Role::PlayRound:
        fill = P.play;
        ink = P.onRecord;
        if (recorder && recorder->isPlaying) icon = style::Icon::Stop;
        break;
    default:
        break;
    }
    // Being held wins over being hovered. The button darkens and moves down 2 units, and its
    // shadow shrinks below to match, which looks like a press.
    if (item.held) {
        fill = shaded(fill, -0.12f);
        a.y += 2 * s;
        b.y += 2 * s;
    } else if (item.hovered) {
        fill = shaded(fill, 0.12f);
    }
    const engine::Text* caption = captionOf(o);
    const std::string text = caption ? caption->text : std::string();
    ImFont* font = fontFor(item);
    const bool round =
        item.role == Role::Record || item.role == Role::PlayRound || item.role == Role::IconButton;
    if (round) {
        const float d = std::min(b.x - a.x, b.y - a.y);
        // The disc lies at the top of the box, so in a box taller than wide the spare height is
        // below it. paintRecordRings repeats this sum and has to agree with it.
        const ImVec2 c((a.x + b.x) / 2, a.y + d / 2);
        const ImVec2 ca(c.x - d / 2, c.y - d / 2), cb(c.x + d / 2, c.y + d / 2);
        if (item.role == Role::IconButton) {
            // This replaces the colours chosen above, including the shading for held and hovered,
            // so an icon button shows a press only by its shift and smaller shadow.
            fill = o.parent() && isDialog(*o.parent()) ? P.track : P.surface;
            ink = P.header;
            if (backgroundOf(o.parent()).r == P.header.r) fill = P.surface;
        }
        // The rings go first so that the disc covers the middle of the halo. The test also ensures
        // that the element has a parent, which paintRecordRings uses without checking.
        if (item.role == Role::Record && recorder && recorder->isRecording)
            paintRecordRings(item, dl);
        paint::raised(dl, ca, cb, paint::col(fill, alpha), d / 2, s * (item.held ? 0.3f : 1),
                      alpha);
        paint::text(dl, font, d * (item.role == Role::IconButton ? 0.42f : 0.4f), ca, cb,
                    paint::utf8(static_cast<unsigned>(icon)), paint::col(ink, alpha),
                    engine::TextAlign::Center);
        // The word under the disc lies on the parent's surface, so the recorded background is that
        // colour and not the disc's fill.
        background_[&o] = below;
        // A big round button keeps its word under it.
        if (item.role != Role::IconButton && d >= 80 * s && !text.empty()) {
            // The word may reach 40 units past the box on both sides. The ring around a recording
            // button ends about 17.5 units outside the disc (14 plus half of its 7), within the
            // gap of 22.
            const float px = style::kType.label * s;
            const float gap = 22 * s; // clear of the record button's rings; the same under each
            const paint::Ink where =
                paint::text(dl, fontFor(item), px, ImVec2(a.x - 40 * s, cb.y + gap),
                            ImVec2(b.x + 40 * s, cb.y + gap + px * 1.3f), text,
                            paint::col(P.ink, alpha), engine::TextAlign::Center);
            note(item, text, style::kType.label, P.ink, below, where);
        }
        if ((item.role == Role::Record) && !ctx_->microphoneAvailable) {
            // The words are a tenth of the disc's diameter, but not smaller than a caption: a disc
            // of 200 units gives 20. The plate is 1.6 times that high and lies across the lower
            // part of the disc.
            const float px = std::max(style::kType.caption, d / s * 0.1f) * s;
            const float w =
                paint::textWidth(ctx_->font ? ctx_->font : ImGui::GetFont(), px, kNoMicrophone) +
                20 * s;
            const ImVec2 na(c.x - w / 2, cb.y - px * 2.2f), nb(c.x + w / 2, cb.y - px * 0.6f);
            dl.AddRectFilled(na, nb, paint::col(P.surface, alpha), (nb.y - na.y) / 2);
            const paint::Ink where =
                paint::text(dl, ctx_->font ? ctx_->font : ImGui::GetFont(), px, na, nb,
                            kNoMicrophone, paint::col(P.danger, alpha), engine::TextAlign::Center);
            note(item, kNoMicrophone, px / s, P.danger, P.surface, where);
            if (ctx_->listTexts) texts_.push_back(kNoMicrophone);
        }
        if (item.focused) paint::focusRing(dl, ca, cb, d / 2, s, alpha);
        return;
    }
    // The cap at half the height makes a low button a pill instead of asking for corners larger
    // than it can hold.
    const float radius = std::min(style::kRadius.control * s, (b.y - a.y) / 2);
    paint::raised(dl, a, b, paint::col(fill, alpha), radius, s * (item.held ? 0.3f : 1), alpha);
    if (item.role == Role::Secondary || item.role == Role::Plain)
        dl.AddRect(a, b, paint::col(P.onSecondary, alpha * 0.9f), radius, 0, 2.5f * s);
    background_[&o] = fill;
    // A button without a caption still needs a size for its icon, so the body size is used.
    const float px = (caption ? caption->fontSize : style::kType.body) * s;
    const paint::Ink where =
        paint::iconAndCaption(dl, font, px, ImVec2(a.x + 8 * s, a.y), ImVec2(b.x - 8 * s, b.y),
                              icon, text, paint::col(ink, alpha), leastPx());
    // The caption may have been shrunk to fit, so the size really used is recorded when there is
    // one.
    note(item, text, (where.px > 0 ? where.px : px) / s, ink, fill, where);
    if (item.focused) paint::focusRing(dl, a, b, radius, s, alpha);
}

// Called only while the slot records. It reads the item's own box and alpha, so the rings neither
// move with a held button nor fade with a disabled one.
void SceneRenderer::paintRecordRings(Item& item, ImDrawList& dl) {
    const float s = item.lookScale;
    const ImVec2 a = item.la, b = item.lb;
    const float d = std::min(b.x - a.x, b.y - a.y);
    const ImVec2 c((a.x + b.x) / 2, a.y + d / 2);
    const auto* recorder = item.o->parent()->getComponent<AudioRecorder>();
    // The live level: a halo that swells with the voice.
    const float level = ctx_->capturing ? std::clamp(ctx_->inputLevel, 0.f, 1.f) : 0.f;
    dl.AddCircleFilled(c, d / 2 + (8 + 26 * level) * s,
                       paint::col(P.record, item.alpha * (0.18f + 0.3f * level)));
    // The time left of the take: a ring that empties.
    float left = 1;
    // With 30000 of 120000 samples recorded, 0.75 of the ring is left. Without a clip the ring
    // stays full, and the test on the length prevents a division by zero.
    if (recorder && recorder->soundRecorded && recorder->soundRecorded->samples() > 0)
        left = 1 - static_cast<float>(engine::Microphone::GetPosition("")) /
                       static_cast<float>(recorder->soundRecorded->samples());
    const float r = d / 2 + 14 * s;
    // A full circle in the track colour lies under the remaining time, with the same radius and
    // width, so the part used up still shows as a groove.
    dl.AddCircle(c, r, paint::col(P.track, item.alpha), 64, 7 * s);
    paint::ring(dl, c, r, left, paint::col(P.ink, item.alpha), 7 * s);
}

void SceneRenderer::paintSelector(Item& item, ImDrawList& dl,
                                  const engine::HorizontalSelector& sel) {
    const float s = item.lookScale, alpha = item.alpha;
    const ImVec2 a = item.la, b = item.lb;
    const int n = std::max(1, static_cast<int>(sel.items.size()));
    const float w = (b.x - a.x) / static_cast<float>(n);
    const float radius = std::min(style::kRadius.control * s, (b.y - a.y) / 2);
    paint::raised(dl, a, b, paint::col(P.surface, alpha), radius, s, alpha);
    ImFont* bold = ctx_->boldFont ? ctx_->boldFont : ImGui::GetFont();
    for (int i = 0; i < n; ++i) {
        const ImVec2 sa(a.x + w * static_cast<float>(i), a.y), sb(sa.x + w, b.y);
        // The chosen segment is inset by 4 units and its radius reduced by the same amount, so its
        // corners follow the frame's. Dividers on both of its sides are left out: with index 1 of
        // four segments, only the one before segment 3 is drawn.
        const bool on = i == sel.index;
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
        // Each title is recorded against its own segment's colour, since the chosen one lies on
        // the header's and the others on the surface.
        note(item, title, style::kType.label, ink, on ? P.header : P.surface, where);
    }
    // The outline comes after the segments so that none of them covers it.
    dl.AddRect(a, b, paint::col(P.header, alpha), radius, 0, 2.5f * s);
    if (item.focused) paint::focusRing(dl, a, b, radius, s, alpha);
}

} // namespace platform
