/*
 * Draws a scene of game objects on the canvas through ImGui and passes the player's clicks and
 * typing back to it. Each draw() walks the tree once and flattens it into items_, parents before
 * children, with one box for clicks and another for the look. Input is then submitted from the
 * last item to the first, and painting runs from the first to the last using the hover and press
 * flags that input left behind, so the order of the passes matters. State that outlives a frame,
 * such as fades, tweens and scroll offsets, sits in maps keyed by object or component.
 */
#include "platform/sdl/SceneRenderer.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace platform {

using engine::GameObject;

// One placed element. The hit box leaves tweens out and the look box follows them, so a control
// that moves or swells still takes clicks where it rests. A dialog yields two items with the same
// object: its backdrop and itself.
struct SceneRenderer::Item {
    const GameObject* o = nullptr;
    ImVec2 ha, hb;       // where it takes clicks, window pixels
    ImVec2 la, lb;       // where it is seen
    float lookScale = 1; // pixels per logical unit of the look (text sizes)
    float alpha = 1;
    // Index into clipsTopBottom_, the vertical band it may show and take clicks in; 0 is the whole
    // canvas.
    int clip = 0;
    bool backdrop = false; // the dimmed page under a dialog
    bool hovered = false, held = false, previousHovered = false, nextHovered = false;
    float titleHeight = 0; // its own text sits in a band this tall above its children
};

namespace {

constexpr ImU32 kCanvas = IM_COL32(246, 242, 233, 255);
constexpr float kFadeSeconds = 0.15f;
constexpr const char* kNoMicrophone = "No microphone found";

ImU32 colour(const engine::Color& c, float alpha = 1) {
    return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

std::string lower(const std::string& s) {
    std::string out(s);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "né" has three bytes, the
// last of them a continuation, and counts 2.
int codePoints(const char* s, int bytes) {
    int n = 0;
    for (int i = 0; i < bytes; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// Keeps an input's text within its declared number of characters while it is typed.
int limitCallback(ImGuiInputTextCallbackData* data) {
    const int limit = *static_cast<int*>(data->UserData);
    if (limit <= 0 || codePoints(data->Buf, data->BufTextLen) <= limit) return 0;
    // Finds the first byte of the character after the limit, so the cut never splits a multi-byte
    // one. With limit 2 and "abc", seen reaches 2 at "c", cut is 2 and one byte is deleted.
    int cut = 0, seen = 0;
    for (; cut < data->BufTextLen; ++cut)
        if ((static_cast<unsigned char>(data->Buf[cut]) & 0xC0) != 0x80 && seen++ == limit) break;
    data->DeleteChars(cut, data->BufTextLen - cut);
    return 0;
}

// Text wrapped to the box's width, aligned as asked and centred vertically.
void drawText(ImDrawList& dl, ImFont* font, float px, ImVec2 a, ImVec2 b, const std::string& text,
              ImU32 col, engine::TextAlign align) {
    if (text.empty() || px < 2) return;
    const float width = std::max(b.x - a.x, px);
    const float k = px / font->FontSize;
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = text.c_str();
    const char* end = s + text.size();
    while (s < end) {
        const char* nl = static_cast<const char*>(memchr(s, '\n', end - s));
        const char* lineEnd = nl ? nl : end;
        const char* wrap = font->CalcWordWrapPositionA(k, s, lineEnd, width);
        // An empty line gives the wrap no progress; taking one byte anyway, its newline, keeps a
        // blank row and lets the loop end.
        if (wrap == s) wrap = s + 1;
        lines.emplace_back(s, wrap);
        s = wrap;
        // Drops the spaces at the break but at most one newline, so that "a", an empty line and
        // "b" still take three rows.
        while (s < end && (*s == ' ' || *s == '\n')) {
            const bool newline = *s == '\n';
            ++s;
            if (newline) break;
        }
    }
    const float lineH = px * 1.15f;
    // Text taller than its box starts at the top edge and runs out below, so its beginning stays
    // in view.
    float y = a.y + std::max(0.f, ((b.y - a.y) - lineH * lines.size()) / 2);
    for (auto [from, to] : lines) {
        const float w = font->CalcTextSizeA(px, FLT_MAX, 0, from, to).x;
        float x = a.x;
        if (align == engine::TextAlign::Center)
            x += ((b.x - a.x) - w) / 2;
        else if (align == engine::TextAlign::Right)
            x += (b.x - a.x) - w;
        dl.AddText(font, px, ImVec2(x, y), col, from, to);
        y += lineH;
    }
}

// Gathers texts from the element, then from its parent, then from its grandparent, one list each.
// The cap of 24 is shared within a list and labels go first, so many labels can leave no room for
// input texts.
std::vector<std::vector<std::string>> textsAround(const GameObject& o) {
    std::vector<std::vector<std::string>> levels;
    const GameObject* at = &o;
    for (int level = 0; level < 3 && at; ++level, at = at->parent()) {
        auto& texts = levels.emplace_back();
        for (auto* t : at->getComponentsInChildren<engine::Text>())
            if (!t->text.empty() && texts.size() < 24) texts.push_back(t->text);
        for (auto* f : at->getComponentsInChildren<engine::InputField>())
            if (!f->text.empty() && texts.size() < 24) texts.push_back(f->text);
    }
    return levels;
}

// A positive amount moves each colour channel that part of the way to white, a negative one
// darkens it: 0.5 becomes 0.575 with 0.15 and 0.4 with -0.2.
ImU32 shade(ImU32 base, float amount) {
    ImVec4 c = ImGui::ColorConvertU32ToFloat4(base);
    auto mix = [&](float v) { return amount > 0 ? v + (1 - v) * amount : v * (1 + amount); };
    return ImGui::GetColorU32(ImVec4(mix(c.x), mix(c.y), mix(c.z), c.w));
}

} // namespace

// Defined here because Item is complete only in this file, and building or destroying items_ needs
// the complete type.
SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

// Decides which elements place() fades in and puts a backdrop under. A raised z is enough;
// otherwise the name decides, so renaming an object can change how it behaves on screen.
bool SceneRenderer::isDialog(const GameObject& o) {
    // A control or a lone label is never a dialog, whatever its name ("confirmExitToHome"
    // opens one, "ConfirmText" is a dialog's message).
    if (o.children().empty() || o.getComponent<engine::Button>() ||
        o.getComponent<engine::Toggle>() || o.getComponent<engine::InputField>() ||
        o.getComponent<engine::HorizontalSelector>())
        return false;
    if (o.position.z > 0) return true;
    const std::string n = lower(o.name);
    // Matched anywhere in the lowercased name, "ExitConfirmPanel" by "confirm"; the misspelt entry
    // catches names spelled that way.
    for (const char* word : {"popup", "affirmation", "confirm", "error", "notice", "dialog",
                             "suported", "supported", "calculating"})
        if (n.find(word) != std::string::npos) return true;
    return false;
}

// Gives the element's tween at this moment, or the neutral Look when none runs. A new clip is
// noticed by the length of the played history: when it grows from 2 to 3, the last entry starts
// now. Of several clips added between two frames just the last one runs. A finished clip is
// cleared while seen stays, so it does not start again.
Look SceneRenderer::lookOf(const GameObject& o) {
    const auto* anim = o.getComponent<engine::Animation>();
    if (!anim) return {};
    Playing& p = tweens_[anim];
    p.frame = frame_;
    const auto& history = anim->played();
    if (history.size() < p.seen) p.seen = 0; // the history was cleared
    if (history.size() > p.seen) {
        p.clip = history.back();
        p.since = time_;
        p.seen = history.size();
    }
    if (p.clip.empty()) return {};
    const float t = static_cast<float>(time_ - p.since);
    if (t >= Tween::duration(p.clip)) {
        p.clip.clear();
        return {};
    }
    return Tween::at(p.clip, t);
}

// Appends the element and then, recursively, its children to items_. The box is in the parent's
// logical units, and the two transforms turn it into pixels, one for clicks and one for the look.
// Alpha multiplies on the way down, so a fading dialog takes its contents along.
void SceneRenderer::place(const GameObject& o, const Box& at, Xform hit, Xform look, float alpha,
                          int clip) {
    // A zero-sized element shows nothing, nor do its children.
    if (!o.activeInHierarchy() || at.w <= 0 || at.h <= 0) return;
    const bool dialog = isDialog(o);
    if (dialog || !o.parent()) {
        // Time on screen so far, which drives the fade-in: 0.075 s gives half the alpha. The frame
        // number tells draw() that the entry is still in use.
        auto& [age, seen] = shownFor_[&o];
        age += dt_;
        seen = frame_;
        alpha *= std::clamp(age / kFadeSeconds, 0.f, 1.f);
    }
    const Look tw = lookOf(o);
    alpha *= tw.alpha;
    // Scales about the centre of the box and returns the transform for its children. With x 10,
    // width 100, transform scale 2 at origin 0 and element scale 0.5, the box runs from 70 to 170
    // and children get scale 1. The smaller axis scale is passed on, so children are never
    // stretched.
    auto box = [&](Xform x, float extra, float dx, float dy, ImVec2& a, ImVec2& b) {
        const float w = at.w * x.s, h = at.h * x.s;
        const float cx = x.x + (at.x + dx) * x.s + w / 2;
        const float cy = x.y + (at.y + dy) * x.s + h / 2;
        const float sx = std::max(0.f, o.scale.x * extra), sy = std::max(0.f, o.scale.y * extra);
        a = ImVec2(cx - w * sx / 2, cy - h * sy / 2);
        b = ImVec2(cx + w * sx / 2, cy + h * sy / 2);
        return Xform{a.x, a.y, x.s * std::min(sx, sy)};
    };
    Item item;
    item.o = &o;
    item.clip = clip;
    item.alpha = alpha;
    const Xform childHit = box(hit, 1, 0, 0, item.ha, item.hb);
    Xform childLook = box(look, tw.scale, tw.dx, tw.dy, item.la, item.lb);
    item.lookScale = childLook.s;

    // Children without a place of their own are stacked in this one.
    const Flow flow = flowChildren(o, at.w, at.h, textHeight_);
    // Text gets a band of its own only above stacked children; otherwise it is laid out over the
    // whole box, as a button's or toggle's caption is in either case.
    if (!flow.boxes.empty() && !o.getComponent<engine::Button>() &&
        !o.getComponent<engine::Toggle>())
        if (const auto* t = o.getComponent<engine::Text>(); t && !t->text.empty())
            item.titleHeight = (textHeight_(t->text, t->fontSize, at.w - 24) + 12) * childLook.s;
    if (dialog) {
        // Pushed just before the dialog, so it is painted over the page and under the dialog, and
        // gets the clicks that miss the dialog before the page does. Clip 0 lets it cover the
        // canvas even from inside a scrolling panel.
        Item backdrop = item;
        backdrop.backdrop = true;
        backdrop.clip = 0;
        items_.push_back(backdrop);
    }
    items_.push_back(item);

    // A panel whose children reach past its bottom scrolls.
    float contentBottom = flow.bottom;
    for (auto& c : o.children())
        if (c->activeInHierarchy() && hasOwnLayout(*c))
            contentBottom = std::max(contentBottom, c->position.y + c->size.y);
    int childClip = clip;
    Xform hitKids = childHit;
    if (at.h >= 100 && contentBottom > at.h + 1) {
        float& offset = scroll_[&o];
        const ImGuiIO& io = ImGui::GetIO();
        const ImVec2 m = io.MousePos;
        if (io.MouseWheel != 0 && m.x >= item.ha.x && m.x < item.hb.x && m.y >= item.ha.y &&
            m.y < item.hb.y)
            offset -= io.MouseWheel * 60;
        // Clamped each frame, not just on a wheel turn, so content that shrinks cannot leave the
        // panel scrolled past its end. A panel 800 high with content down to 1000 scrolls from 0
        // to 200.
        offset = std::clamp(offset, 0.f, contentBottom - at.h);
        // The new band is the overlap with the outer one, so a panel within a scrolled panel stays
        // inside both.
        const auto& outer = clipsTopBottom_[static_cast<std::size_t>(clip)];
        clipsTopBottom_.emplace_back(std::max(outer.first, item.ha.y),
                                     std::min(outer.second, item.hb.y));
        childClip = static_cast<int>(clipsTopBottom_.size() - 1);
        // Both transforms shift by the same logical offset, or clicks would land beside what is
        // seen.
        hitKids.y -= offset * hitKids.s;
        childLook.y -= offset * childLook.s;
    }
    // One index walks flow.boxes alongside the children, which relies on both having the same
    // order: an entry that never matched would hold back those after it.
    std::size_t next = 0;
    for (auto& c : o.children()) {
        Box child{c->position.x, c->position.y, c->size.x, c->size.y};
        if (!hasOwnLayout(*c)) {
            if (next >= flow.boxes.size() || flow.boxes[next].first != c.get())
                continue; // hidden, or nothing to show
            child = flow.boxes[next++].second;
        }
        place(*c, child, hitKids, childLook, alpha, childClip);
    }
}

// items_ holds plain pointers to the scene's objects, and a press handled in submitInput() runs
// game code in mid-frame, so an object placed here has to live until draw() returns.
void SceneRenderer::draw(const engine::Scene& scene, const RenderContext& ctx, float dt) {
    ctx_ = &ctx;
    dt_ = dt;
    time_ += dt;
    items_.clear();
    controls_.clear();
    texts_.clear();
    const auto& l = ctx.layout;
    const ImVec2 canvasA(l.origin.x, l.origin.y);
    const ImVec2 canvasB(l.origin.x + PortraitLayout::kWidth * l.scale,
                         l.origin.y + PortraitLayout::kHeight * l.scale);
    clipsTopBottom_.assign(1, {canvasA.y, canvasB.y});

    // Raised before placing: entries that place() and lookOf() touch carry this number, and the
    // rest are dropped afterwards.
    ++frame_;
    const Xform canvas{canvasA.x, canvasA.y, l.scale};
    ImFont* font = ctx.font ? ctx.font : ImGui::GetFont();
    // Measures wrapped text with the same 1.15 line spacing as drawText(). The width is at least
    // one font size because CalcTextSizeA() takes a wrap width of 0 as no wrapping.
    textHeight_ = [font](const std::string& text, float size, float width) {
        return font->CalcTextSizeA(size, FLT_MAX, std::max(width, size), text.c_str()).y * 1.15f;
    };
    for (auto& root : scene.roots()) {
        // A page without a place of its own fills the canvas.
        const Box whole = hasOwnLayout(*root)
                              ? Box{root->position.x, root->position.y, root->size.x, root->size.y}
                              : Box{0, 0, PortraitLayout::kWidth, PortraitLayout::kHeight};
        place(*root, whole, canvas, canvas, 1, 0);
    }
    // Pages that went away start their fade again when they come back.
    std::erase_if(shownFor_, [&](const auto& e) { return e.second.second != frame_; });
    std::erase_if(tweens_, [&](const auto& e) { return e.second.frame != frame_; });

    ImGui::SetNextWindowPos(canvasA);
    ImGui::SetNextWindowSize(ImVec2(canvasB.x - canvasA.x, canvasB.y - canvasA.y));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, kCanvas);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    if (ctx.font) ImGui::PushFont(ctx.font);
    ImGui::Begin("##canvas", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse);
    // Channels let input be submitted from the top down while the drawing still stacks from the
    // bottom up. Item i paints into 2i+1 and its ImGui widget into 2i+2: three items need 7
    // channels, and the last uses 5 and 6.
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // Two layers per item, the look under the text being typed.
    dl.ChannelsSplit(2 * static_cast<int>(items_.size()) + 1);

    // Clicks go to the topmost control under the pointer: submit from the top down, since
    // ImGui gives a click to the first item that claims it.
    if (!ImGui::IsAnyItemActive())
        for (auto it = editing_.begin(); it != editing_.end();)
            it = editing_.erase(it);
    // Runs before the submits, so the field has let go by the time the control under the pointer
    // is offered the same click.
    endEditOnClickElsewhere();
    for (std::size_t i = items_.size(); i-- > 0;) {
        dl.ChannelsSetCurrent(2 * static_cast<int>(i) + 2);
        submitInput(items_[i]);
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        dl.ChannelsSetCurrent(2 * static_cast<int>(i) + 1);
        paint(items_[i], dl);
        // The backdrop carries the dialog's own object, so without the check its text would be
        // listed twice.
        const auto* t = items_[i].o->getComponent<engine::Text>();
        if (ctx.listTexts && t && !t->text.empty() && !items_[i].backdrop && items_[i].alpha > 0)
            texts_.push_back(t->text);
    }
    dl.ChannelsMerge();

    // Effects are drawn over everything and take no clicks.
    for (auto* effect : scene.components<engine::ParticleSystem>()) {
        auto match = std::find_if(items_.begin(), items_.end(),
                                  [&](const Item& it) { return it.o == &effect->gameObject(); });
        // An effect whose object was not placed this frame is centred across the canvas and 60%
        // down it, at logical y 576 of 960.
        const ImVec2 at =
            match != items_.end()
                ? ImVec2((match->la.x + match->lb.x) / 2, (match->la.y + match->lb.y) / 2)
                : ImVec2((canvasA.x + canvasB.x) / 2, canvasA.y + (canvasB.y - canvasA.y) * 0.6f);
        dl.PushClipRect(canvasA, canvasB);
        confetti_.draw(dl, *effect, at.x, at.y, l.scale);
        dl.PopClipRect();
    }
    ImGui::End();
    if (ctx.font) ImGui::PopFont();
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor();
}

void SceneRenderer::endEditOnClickElsewhere() {
    // A field being typed in would keep the click for itself (ImGui lets no other item take
    // the pointer while one is active), so that a tap on "Continue" only ended the typing.
    // The typing ends here, and the click goes on to what is under the pointer.
    committed_ = nullptr;
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.MouseClicked[0] || !ImGui::IsAnyItemActive()) return;
    for (const Item& item : items_) {
        auto* in = item.o->getComponent<engine::InputField>();
        if (!in || !in->interactable) continue;
        // The ID has to be built under the same PushID() as in submitInput(), or it would never
        // equal the active one.
        ImGui::PushID(item.o);
        const bool active = ImGui::GetActiveID() == ImGui::GetID(("##" + in->fieldName).c_str());
        ImGui::PopID();
        if (!active) continue;
        const ImVec2 m = io.MousePos;
        if (m.x >= item.ha.x && m.x < item.hb.x && m.y >= item.ha.y && m.y < item.hb.y) return;
        // Copied out first, since erasing the entry destroys the buffer.
        const std::string typed = editing_[in];
        editing_.erase(in);
        ImGui::ClearActiveID();
        // Tells submitInput() that this text has been handed over, so the end of the edit that
        // ImGui may report this frame does not enter it twice.
        committed_ = in;
        if (typed != in->text) engine::ui::enterText(*in, typed);
        return;
    }
}

void SceneRenderer::submitInput(Item& item) {
    const GameObject& o = *item.o;
    const auto& clip = clipsTopBottom_[static_cast<std::size_t>(item.clip)];
    // Only the part inside the band takes clicks; an element scrolled out, with less than a pixel
    // left, submits nothing and is not listed in controls_.
    const ImVec2 a(item.ha.x, std::max(item.ha.y, clip.first));
    const ImVec2 b(item.hb.x, std::min(item.hb.y, clip.second));
    if (b.x - a.x < 1 || b.y - a.y < 1) return;
    const ImVec2 size(b.x - a.x, b.y - a.y);
    ImGui::PushID(&o);
    auto claim = [&](const char* id, ImVec2 at, ImVec2 sz) {
        ImGui::SetCursorScreenPos(at);
        return ImGui::InvisibleButton(id, sz);
    };
    // Records the rectangle of the last ImGui item, so it must follow its own widget before
    // another is submitted.
    auto note = [&](const char* kind, const std::string& name, const std::string& label) {
        const ImVec2 ia = ImGui::GetItemRectMin(), ib = ImGui::GetItemRectMax();
        controls_.push_back(
            {kind, name, engine::ui::pathOf(o), label,
             ctx_->listTexts ? textsAround(o) : std::vector<std::vector<std::string>>{}, ia.x, ia.y,
             ib.x - ia.x, ib.y - ia.y});
    };
    const auto* text = o.getComponentInChildren<engine::Text>();
    const std::string caption = text ? text->text : std::string();
    // The backdrop claims the whole canvas and ignores the result, so the page submitted after it
    // cannot be pressed. A button, toggle or field that is not interactable claims nothing and
    // lets a click through to what lies beneath.
    if (item.backdrop) {
        const auto& l = ctx_->layout;
        claim("##backdrop", ImVec2(l.origin.x, l.origin.y),
              ImVec2(PortraitLayout::kWidth * l.scale, PortraitLayout::kHeight * l.scale));
    } else if (auto* button = o.getComponent<engine::Button>(); button && button->interactable) {
        if (claim("##button", a, size)) engine::ui::press(*button);
        item.hovered = ImGui::IsItemHovered();
        item.held = ImGui::IsItemActive();
        note("button", button->operation, caption);
    } else if (auto* toggle = o.getComponent<engine::Toggle>(); toggle && toggle->interactable) {
        if (claim("##toggle", a, size)) engine::ui::setToggle(*toggle, !toggle->isOn);
        item.hovered = ImGui::IsItemHovered();
        note("toggle", toggle->operation, caption);
    } else if (auto* s = o.getComponent<engine::HorizontalSelector>()) {
        // Each arrow is as wide as the box is high, but at most a third of its width: 60 for 300
        // by 60, 40 for 120 by 60. The middle takes no clicks. paint() uses the same rule, so
        // change both together.
        const float arrow = std::min(size.y, size.x / 3);
        if (claim("##previous", a, ImVec2(arrow, size.y))) engine::ui::selectPrevious(*s);
        item.previousHovered = ImGui::IsItemHovered();
        note("selector-previous", s->fieldName, s->currentTitle());
        if (claim("##next", ImVec2(b.x - arrow, a.y), ImVec2(arrow, size.y)))
            engine::ui::selectNext(*s);
        item.nextHovered = ImGui::IsItemHovered();
        note("selector-next", s->fieldName, s->currentTitle());
    } else if (auto* in = o.getComponent<engine::InputField>(); in && in->interactable) {
        const float px = in->fontSize * item.lookScale;
        ImGui::SetWindowFontScale(px / ctx_->fontPixels);
        std::string& buffer = editing_[in];
        const std::string id = "##" + in->fieldName;
        // Checked before the widget runs: when Enter ends the typing, the field still counts as
        // active here, so the buffer keeps the typed text for enterText() below.
        if (ImGui::GetActiveID() != ImGui::GetID(id.c_str()))
            buffer = in->text; // not being typed in: show what the game holds
        int limit = in->characterLimit;
        ImGui::SetCursorScreenPos(a);
        ImGui::SetNextItemWidth(size.x);
        // The padding centres the text and makes the field as high as its box: 64 high with 30
        // pixel text gives 17 above and below.
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(10 * item.lookScale, std::max(0.f, (size.y - px) / 2)));
        // Nearly clear frames, because paint() draws the field's box in the channel below.
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0, 0, 0, 0.04f));
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0, 0, 0, 0.06f));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.08f, 0.08f, 0.1f, item.alpha));
        ImGui::InputTextWithHint(id.c_str(), in->placeholder.c_str(), &buffer,
                                 ImGuiInputTextFlags_CallbackEdit, &limitCallback, &limit);
        ImGui::PopStyleColor(4);
        ImGui::PopStyleVar();
        ImGui::SetWindowFontScale(1);
        if (ImGui::IsItemDeactivatedAfterEdit() && in != committed_)
            engine::ui::enterText(*in, buffer);
        note("input", in->fieldName, in->text);
    }
    ImGui::PopID();
}

void SceneRenderer::paint(Item& item, ImDrawList& dl) {
    const GameObject& o = *item.o;
    const auto& l = ctx_->layout;
    if (item.backdrop) {
        dl.AddRectFilled(ImVec2(l.origin.x, l.origin.y),
                         ImVec2(l.origin.x + PortraitLayout::kWidth * l.scale,
                                l.origin.y + PortraitLayout::kHeight * l.scale),
                         IM_COL32(0, 0, 0, static_cast<int>(110 * item.alpha)));
        return;
    }
    const auto& clip = clipsTopBottom_[static_cast<std::size_t>(item.clip)];
    // Intersected with the window's own clip and popped at the end, so a return added in between
    // would leave it on the stack.
    dl.PushClipRect(ImVec2(l.origin.x, clip.first),
                    ImVec2(l.origin.x + PortraitLayout::kWidth * l.scale, clip.second), true);
    const ImVec2 a = item.la, b = item.lb;
    // Pages fill the canvas edge to edge; elements on them have rounded corners.
    const float round = o.parent() ? std::min(12 * item.lookScale, (b.y - a.y) / 2) : 0.f;
    ImFont* font = ctx_->font ? ctx_->font : ImGui::GetFont();
    const auto* button = o.getComponent<engine::Button>();
    const auto* img = o.getComponent<engine::Image>();
    // Null when any link is absent, in which case the image is drawn as a flat box in its own
    // colour.
    void* tex = img && img->sprite && img->sprite->texture && ctx_->textures
                    ? ctx_->textures->textureOf(*img->sprite->texture)
                    : nullptr;
    // Controls the screens gave no look of their own get one players know.
    std::optional<engine::Color> fill;
    if (img && !tex)
        fill = img->color;
    else if (!img && button)
        fill = engine::Color{0.98f, 0.78f, 0.25f, 1};
    else if (!img &&
             (o.getComponent<engine::InputField>() || o.getComponent<engine::HorizontalSelector>()))
        fill = engine::Color{1, 1, 1, 1};
    if (tex) {
        const auto& t = *img->sprite->texture;
        // An empty rect stands for the whole texture. For a texture 100 high and a rect at y 20
        // with height 30, v runs from 0.5 at the top edge to 0.2 at the bottom.
        engine::Rect r = img->sprite->rect;
        if (r.width <= 0 || r.height <= 0) r = {0, 0, float(t.width()), float(t.height())};
        // Texture rows run bottom to top; ImGui's v runs top to bottom.
        dl.AddImage(static_cast<ImTextureID>(tex), a, b,
                    ImVec2(r.x / t.width(), (r.y + r.height) / t.height()),
                    ImVec2((r.x + r.width) / t.width(), r.y / t.height()),
                    colour(img->color, item.alpha));
    } else if (fill && fill->a > 0) {
        ImU32 c = colour(*fill, item.alpha);
        // The order matters: a held button is usually hovered too, so held is tested first, and a
        // disabled one looks pale whatever the pointer does.
        if (button && !button->interactable)
            c = shade(c, 0.45f);
        else if (item.held)
            c = shade(c, -0.2f);
        else if (item.hovered)
            c = shade(c, 0.15f);
        dl.AddRectFilled(a, b, c, round);
    }
    if (const auto* toggle = o.getComponent<engine::Toggle>()) {
        const float side = std::min(b.y - a.y, 36 * item.lookScale);
        const ImVec2 ba(a.x + 6 * item.lookScale, (a.y + b.y - side) / 2);
        const ImVec2 bb(ba.x + side, ba.y + side);
        dl.AddRectFilled(ba, bb, IM_COL32(255, 255, 255, static_cast<int>(235 * item.alpha)),
                         side / 5);
        dl.AddRect(ba, bb, IM_COL32(40, 40, 60, static_cast<int>(255 * item.alpha)), side / 5, 0,
                   std::max(1.f, side / 12));
        if (toggle->isOn) {
            const ImVec2 pts[3] = {ImVec2(ba.x + side * 0.2f, ba.y + side * 0.52f),
                                   ImVec2(ba.x + side * 0.42f, ba.y + side * 0.75f),
                                   ImVec2(ba.x + side * 0.8f, ba.y + side * 0.25f)};
            dl.AddPolyline(pts, 3, IM_COL32(30, 140, 70, static_cast<int>(255 * item.alpha)), 0,
                           std::max(2.f, side / 7));
        }
    }
    if (const auto* text = o.getComponent<engine::Text>()) {
        ImVec2 ta = a, tb = b;
        if (item.titleHeight > 0)
            tb.y = std::min(b.y, a.y + item.titleHeight); // a title over stacked children
        // Moves the caption clear of the check box: at scale 1 in a row 40 high the box spans 6 to
        // 42 and the text starts at 50.
        if (o.getComponent<engine::Toggle>())
            ta.x += std::min(b.y - a.y, 36 * item.lookScale) + 14 * item.lookScale;
        // A selector that was never redrawn still shows its current item.
        const auto* selector = o.getComponent<engine::HorizontalSelector>();
        const std::string& shown =
            text->text.empty() && selector ? selector->currentTitle() : text->text;
        drawText(dl, font, text->fontSize * item.lookScale, ta, tb, shown,
                 colour(text->color, item.alpha), text->align);
    }
    // A read-only input (a tile's name) shows its text; an editable one is drawn by ImGui.
    if (const auto* in = o.getComponent<engine::InputField>(); in && !in->interactable)
        drawText(dl, font, in->fontSize * item.lookScale, ImVec2(a.x + 10 * item.lookScale, a.y), b,
                 in->text, IM_COL32(20, 20, 26, static_cast<int>(255 * item.alpha)),
                 engine::TextAlign::Left);
    if (o.getComponent<engine::HorizontalSelector>()) {
        const float arrow = std::min(b.y - a.y, (b.x - a.x) / 3);
        const float px = std::min(arrow * 0.7f, 40 * item.lookScale);
        const ImU32 on = IM_COL32(60, 40, 120, static_cast<int>(255 * item.alpha));
        drawText(dl, font, px, a, ImVec2(a.x + arrow, b.y), "<",
                 item.previousHovered ? shade(on, 0.3f) : on, engine::TextAlign::Center);
        drawText(dl, font, px, ImVec2(b.x - arrow, a.y), b, ">",
                 item.nextHovered ? shade(on, 0.3f) : on, engine::TextAlign::Center);
    }
    if (button && (button->operation == "record" || button->operation == "recordCat")) {
        // Both sit in a band along the button's bottom edge, inside it: the controls below
        // never cover them.
        const float s = item.lookScale;
        // At most 30% of the height, so a low button keeps room for its caption: at scale 1, 20
        // for a height of 100 but 12 for 40.
        const float band = std::min(20 * s, (b.y - a.y) * 0.3f);
        if (!ctx_->microphoneAvailable) {
            drawText(dl, font, band * 0.9f, ImVec2(a.x, b.y - band - 2 * s),
                     ImVec2(b.x, b.y - 2 * s), kNoMicrophone,
                     IM_COL32(190, 30, 30, static_cast<int>(255 * item.alpha)),
                     engine::TextAlign::Center);
            if (ctx_->listTexts) texts_.push_back(kNoMicrophone);
        } else if (ctx_->capturing) {
            // The live input level: a bar that fills with the voice.
            const ImVec2 ma(a.x + 14 * s, b.y - 10 * s), mb(b.x - 14 * s, b.y - 4 * s);
            dl.AddRectFilled(ma, mb, IM_COL32(0, 0, 0, 50), 3 * s);
            // Clamped so that the bar stays within its track; above 0.9 it turns red.
            const float level = std::clamp(ctx_->inputLevel, 0.f, 1.f);
            if (level > 0)
                dl.AddRectFilled(
                    ma, ImVec2(ma.x + (mb.x - ma.x) * level, mb.y),
                    level > 0.9f ? IM_COL32(230, 60, 50, 255) : IM_COL32(60, 190, 90, 255), 3 * s);
        }
    }
    dl.PopClipRect();
}

} // namespace platform
