#include "platform/imgui/SceneRenderer.h"

#include "platform/imgui/Paint.h"
#include "platform/imgui/SceneRendererItem.h"
#include "scene/ListLayout.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace platform {

using engine::GameObject;

namespace {

constexpr float kFadeSeconds = style::kMotion.pageFade;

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
    int cut = 0, seen = 0;
    for (; cut < data->BufTextLen; ++cut)
        if ((static_cast<unsigned char>(data->Buf[cut]) & 0xC0) != 0x80 && seen++ == limit) break;
    data->DeleteChars(cut, data->BufTextLen - cut);
    return 0;
}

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

} // namespace

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::isDialog(const GameObject& o) {
    return o.modal;
}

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

void SceneRenderer::place(const GameObject& o, const Box& at, Size designed, Xform hit, Xform look,
                          float alpha, int clip) {
    // A zero-sized element shows nothing, nor do its children; nor does one parked off screen
    // until its animation player brings it back (a turn's record button before the sound).
    if (!o.activeInHierarchy() || at.w <= 0 || at.h <= 0) return;
    if (const auto* a = o.getComponent<engine::Animation>(); a && a->parked()) return;
    const bool dialog = isDialog(o);
    if (dialog || !o.parent()) {
        auto& [age, seen] = shownFor_[&o];
        age += dt_;
        seen = frame_;
        alpha *= std::clamp(age / kFadeSeconds, 0.f, 1.f);
    }
    Look tw = lookOf(o);
    alpha *= tw.alpha;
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
    item.styled = o.getComponent<style::Styled>();
    if (item.styled) {
        item.role = item.styled->role;
        item.icon = item.styled->icon;
    } else if (const auto* b = o.getComponent<engine::Button>()) {
        const style::ButtonLook look = style::buttonLook(b->operation, o.name);
        item.role = look.role;
        item.icon = look.icon;
    }
    {
        auto& [age, seen] = age_[&o];
        if (seen != frame_) age += dt_;
        seen = frame_;
    }
    // The parts of a control drawn in the game's style (its caption, its logo) are drawn by
    // the control itself.
    for (const GameObject* up = o.parent(); up; up = up->parent())
        if (up->getComponent<engine::Button>()) {
            item.insideControl = true;
            break;
        }
    if (const GameObject* p = o.parent()) {
        for (auto& sibling : p->children()) {
            if (sibling.get() == &o) break;
            if (sibling->activeSelf()) ++item.index;
        }
    }
    // A transition card slides in from the right as it appears.
    if (item.role == style::Role::SoundCard || item.role == style::Role::PassCard) {
        const float u = std::clamp(ageOf(o) / style::kMotion.cardEnter, 0.f, 1.f);
        const float eased = 1 - (1 - u) * (1 - u) * (1 - u);
        tw.dx += (1 - eased) * 420;
        alpha *= std::min(1.f, 0.3f + eased);
    }
    item.alpha = alpha;
    const Xform childHit = box(hit, 1, 0, 0, item.ha, item.hb);
    Xform childLook = box(look, tw.scale, tw.dx, tw.dy, item.la, item.lb);
    item.lookScale = childLook.s;

    // Children without a place of their own are stacked in this one.
    const Flow flow = flowChildren(o, at.w, at.h, textHeight_);
    if (!flow.boxes.empty() && !o.getComponent<engine::Button>() &&
        !o.getComponent<engine::Toggle>())
        if (const auto* t = o.getComponent<engine::Text>(); t && !t->text.empty())
            item.titleHeight = (textHeight_(t->text, t->fontSize, at.w - 24) + 12) * childLook.s;
    if (dialog) {
        Item backdrop = item;
        backdrop.backdrop = true;
        backdrop.clip = 0;
        items_.push_back(backdrop);
    }
    items_.push_back(item);

    // Children with a place of their own adapt it to this element's size, when that is not
    // the size it was designed at; a list's rows keep their heights and spacing and scroll.
    const bool list = o.getComponent<ListLayout>() != nullptr;
    struct Child {
        const GameObject* o;
        Box box;
        Size designed;
    };
    std::vector<Child> kids;
    std::size_t next = 0;
    for (auto& c : o.children()) {
        if (!hasOwnLayout(*c)) {
            if (next >= flow.boxes.size() || flow.boxes[next].first != c.get())
                continue; // hidden, or nothing to show
            const Box b = flow.boxes[next++].second;
            kids.push_back({c.get(), b, {b.w, b.h}});
            continue;
        }
        const Box own = ownBox(*c);
        const Span x = adapt({own.x, own.w}, designed.w, at.w);
        const Span y = list ? Span{own.y, own.h} : adapt({own.y, own.h}, designed.h, at.h);
        kids.push_back({c.get(), {x.at, y.at, x.length, y.length}, {own.w, own.h}});
    }

    // A panel whose children reach past its bottom scrolls.
    float contentBottom = flow.bottom;
    for (const Child& c : kids)
        if (c.o->activeInHierarchy() && hasOwnLayout(*c.o))
            contentBottom = std::max(contentBottom, c.box.y + c.box.h);
    int childClip = clip;
    Xform hitKids = childHit;
    if (at.h >= 100 && contentBottom > at.h + 1) {
        float& offset = scroll_[&o];
        const ImGuiIO& io = ImGui::GetIO();
        const ImVec2 m = io.MousePos;
        if (io.MouseWheel != 0 && m.x >= item.ha.x && m.x < item.hb.x && m.y >= item.ha.y &&
            m.y < item.hb.y) {
            offset -= io.MouseWheel * 60;
            wheelTaken_ = true;
        }
        if (dragTarget_ == &o && dragging_) offset -= dragDelta_ / hitKids.s;
        offset = std::clamp(offset, 0.f, contentBottom - at.h);
        const auto& outer = clipsTopBottom_[static_cast<std::size_t>(clip)];
        clipsTopBottom_.emplace_back(std::max(outer.first, item.ha.y),
                                     std::min(outer.second, item.hb.y));
        childClip = static_cast<int>(clipsTopBottom_.size() - 1);
        scrollers_.push_back({&o, item.ha, item.hb});
        hitKids.y -= offset * hitKids.s;
        childLook.y -= offset * childLook.s;
    }
    for (const Child& c : kids)
        place(*c.o, c.box, c.designed, hitKids, childLook, alpha, childClip);
}

void SceneRenderer::draw(const engine::Scene& scene, const RenderContext& ctx, float dt) {
    ctx_ = &ctx;
    dt_ = dt;
    time_ += dt;
    items_.clear();
    controls_.clear();
    texts_.clear();
    typing_.reset();
    drawn_.clear();
    cards_.clear();
    background_.clear();
    const auto& l = ctx.layout;
    followDrag(l);
    // A canvas taller than the window (a phone on its side) scrolls as a whole.
    canvasScroll_ = std::clamp(canvasScroll_, 0.f, l.overflow());
    const ImVec2 canvasA(l.origin.x, l.origin.y - canvasScroll_);
    const ImVec2 canvasB(canvasA.x + l.width * l.scale, canvasA.y + l.height * l.scale);
    clipsTopBottom_.assign(1, {std::max(canvasA.y, l.visibleTop),
                               std::min(canvasB.y, std::max(l.visibleBottom, l.visibleTop))});
    scrollers_.clear();
    wheelTaken_ = false;

    ++frame_;
    const Xform canvas{canvasA.x, canvasA.y, l.scale};
    ImFont* font = ctx.font ? ctx.font : ImGui::GetFont();
    textHeight_ = [font](const std::string& text, float size, float width) {
        return font->CalcTextSizeA(size, FLT_MAX, std::max(width, size), text.c_str()).y * 1.15f;
    };
    const Size design{PortraitLayout::kWidth, PortraitLayout::kHeight};
    for (auto& root : scene.roots()) {
        // A page without a place of its own fills the canvas.
        if (!hasOwnLayout(*root)) {
            place(*root, {0, 0, l.width, l.height}, design, canvas, canvas, 1, 0);
            continue;
        }
        const Box own = ownBox(*root);
        const Span x = adapt({own.x, own.w}, design.w, l.width);
        const Span y = adapt({own.y, own.h}, design.h, l.height);
        place(*root, {x.at, y.at, x.length, y.length}, {own.w, own.h}, canvas, canvas, 1, 0);
    }
    // The column scrolls only as far as what a page shows reaches: the foot of its lowest
    // element (a list ends at its own box), not the empty canvas below it.
    float shownBottom = canvasA.y;
    const float canvasH = l.height * l.scale;
    for (const Item& it : items_)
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
    // Pages that went away start their fade again when they come back.
    std::erase_if(shownFor_, [&](const auto& e) { return e.second.second != frame_; });
    std::erase_if(tweens_, [&](const auto& e) { return e.second.frame != frame_; });
    std::erase_if(age_, [&](const auto& e) { return e.second.second != frame_; });
    // The pages and popups on show: when they change, the focus goes to the main action.
    std::size_t key = 0;
    for (const Item& it : items_)
        if (!it.backdrop && (isDialog(*it.o) || (it.o->size.x >= PortraitLayout::kWidth &&
                                                 it.o->size.y >= PortraitLayout::kHeight)))
            key = key * 31 + std::hash<const void*>{}(it.o);
    // A window of another width (a phone turned on its side) brings the popup on show into
    // view as well; a shorter one (a keyboard that shrinks the page) keeps the scroll.
    const float right = l.origin.x + l.width * l.scale;
    const bool reshaped = std::abs(right - shownRight_) > 0.5f;
    shownRight_ = right;
    if (key != pageKey_ || reshaped) {
        if (key != pageKey_) focusPending_ = true;
        pageKey_ = key;
        // On a canvas taller than the window, a new page shows from its top and a new popup
        // comes into view.
        if (scrollEnd_ > 0) {
            const float was = canvasScroll_;
            canvasScroll_ = 0;
            for (const Item& it : items_)
                if (it.backdrop)
                    canvasScroll_ = std::clamp(was + (it.ha.y + it.hb.y) / 2 -
                                                   (l.visibleTop + l.visibleBottom) / 2,
                                               0.f, scrollEnd_);
        }
    }

    // The window is the canvas's colour edge to edge: a window of another shape shows bands
    // of the page around the canvas, never black bars.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, paint::col(style::kPalette.canvas));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    if (ctx.font) ImGui::PushFont(ctx.font);
    ImGui::Begin("##canvas", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoScrollWithMouse);
    ImDrawList& dl = *ImGui::GetWindowDrawList();
    // Two layers per item, the look under the text being typed.
    dl.ChannelsSplit(2 * static_cast<int>(items_.size()) + 1);

    // Clicks go to the topmost control under the pointer: submit from the top down, since
    // ImGui gives a click to the first item that claims it.
    if (!ImGui::IsAnyItemActive())
        for (auto it = editing_.begin(); it != editing_.end();)
            it = editing_.erase(it);
    endEditOnClickElsewhere();
    shielded_ = false;
    for (std::size_t i = items_.size(); i-- > 0;) {
        dl.ChannelsSetCurrent(2 * static_cast<int>(i) + 2);
        submitInput(items_[i]);
    }
    std::size_t underPopup = 0; // the texts painted before the topmost popup's backdrop
    std::size_t cardsUnderPopup = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        dl.ChannelsSetCurrent(2 * static_cast<int>(i) + 1);
        if (items_[i].backdrop) {
            underPopup = drawn_.size();
            cardsUnderPopup = cards_.size();
        }
        paint(items_[i], dl);
        const auto* t = items_[i].o->getComponent<engine::Text>();
        if (ctx.listTexts && t && !t->text.empty() && !items_[i].backdrop && items_[i].alpha > 0)
            texts_.push_back(t->text);
    }
    for (std::size_t i = 0; i < underPopup; ++i)
        drawn_[i].covered = true;
    for (std::size_t i = 0; i < cardsUnderPopup; ++i)
        cards_[i].covered = true;
    dl.ChannelsMerge();
    focusPending_ = false; // a page without a main action keeps ImGui's own focus
    for (const Item& it : items_)
        if (it.styled && it.styled->celebrate && !it.backdrop) {
            dl.PushClipRect(canvasA, canvasB);
            const float t = ageOf(*it.o);
            // Three bursts from the top, a second apart, then it rests.
            for (int burst = 0; burst < 3; ++burst) {
                const float since = t - static_cast<float>(burst);
                if (since < 0 || since > 3.5f) continue;
                const float x =
                    canvasA.x + (0.3f + 0.2f * static_cast<float>(burst)) * (canvasB.x - canvasA.x);
                for (const auto& piece :
                     Confetti::piecesAt(static_cast<std::uint32_t>(burst) * 7919u + 17u, 60, since,
                                        3.5f, {1, 1, 1, 1})) {
                    const ImVec2 c(x + piece.x * l.scale,
                                   canvasA.y + 200 * l.scale + piece.y * l.scale);
                    const float h = piece.size * l.scale / 2;
                    const float ca = std::cos(piece.angle) * h, sa = std::sin(piece.angle) * h;
                    dl.AddQuadFilled(
                        ImVec2(c.x - ca, c.y - sa * 0.5f), ImVec2(c.x + sa * 0.5f, c.y - ca),
                        ImVec2(c.x + ca, c.y + sa * 0.5f), ImVec2(c.x - sa * 0.5f, c.y + ca),
                        (piece.color & 0x00FFFFFF) |
                            (static_cast<ImU32>(piece.alpha * 255 * it.alpha) << 24));
                }
            }
            dl.PopClipRect();
            break;
        }

    if (scrollEnd_ > 0) paintScrollHints(dl, l, font);

    // Effects are drawn over everything and take no clicks.
    for (auto* effect : scene.components<engine::ParticleSystem>()) {
        auto match = std::find_if(items_.begin(), items_.end(),
                                  [&](const Item& it) { return it.o == &effect->gameObject(); });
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

void SceneRenderer::paintScrollHints(ImDrawList& dl, const PortraitLayout& l, ImFont* font) {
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

void SceneRenderer::followDrag(const PortraitLayout& l) {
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
        ImGui::PushID(item.o);
        const bool active = ImGui::GetActiveID() == ImGui::GetID(("##" + in->fieldName).c_str());
        ImGui::PopID();
        if (!active) continue;
        const ImVec2 m = io.MousePos;
        if (m.x >= item.ha.x && m.x < item.hb.x && m.y >= item.ha.y && m.y < item.hb.y) return;
        const std::string typed = editing_[in];
        editing_.erase(in);
        ImGui::ClearActiveID();
        committed_ = in;
        if (typed != in->text) engine::ui::enterText(*in, typed);
        return;
    }
}

void SceneRenderer::submitInput(Item& item) {
    const GameObject& o = *item.o;
    const auto& clip = clipsTopBottom_[static_cast<std::size_t>(item.clip)];
    const ImVec2 a(item.ha.x, std::max(item.ha.y, clip.first));
    const ImVec2 b(item.hb.x, std::min(item.hb.y, clip.second));
    if (b.x - a.x < 1 || b.y - a.y < 1) return;
    const ImVec2 size(b.x - a.x, b.y - a.y);
    ImGui::PushID(&o);
    auto claim = [&](const char* id, ImVec2 at, ImVec2 sz) {
        ImGui::SetCursorScreenPos(at);
        return ImGui::InvisibleButton(id, sz);
    };
    auto note = [&](const char* kind, const std::string& name, const std::string& label) {
        const ImVec2 ia = ImGui::GetItemRectMin(), ib = ImGui::GetItemRectMax();
        controls_.push_back(
            {kind, name, engine::ui::pathOf(o), label,
             ctx_->listTexts ? textsAround(o) : std::vector<std::vector<std::string>>{}, ia.x, ia.y,
             ib.x - ia.x, ib.y - ia.y});
        controls_.back().clipped = a.y > item.ha.y + 0.5f || b.y < item.hb.y - 0.5f;
        controls_.back().covered = shielded_;
    };
    const auto* text = o.getComponentInChildren<engine::Text>();
    const std::string caption = text ? text->text : std::string();
    if (item.backdrop) {
        shielded_ = true; // what lies under it takes no click
        const auto& l = ctx_->layout;
        claim("##backdrop", ImVec2(l.origin.x, std::max(l.origin.y, l.visibleTop)),
              ImVec2(l.width * l.scale, l.visibleBottom - std::max(l.origin.y, l.visibleTop)));
    } else if (auto* button = o.getComponent<engine::Button>(); button && button->interactable) {
        // A control drawn disabled takes the click and does nothing with it.
        if (claim("##button", a, size) && canAct(*button)) engine::ui::press(*button);
        item.hovered = ImGui::IsItemHovered();
        item.held = ImGui::IsItemActive();
        // For a player on the keyboard, a new page or popup puts the focus on its main
        // action (a pointer or a finger leaves the focus where ImGui has it).
        if (focusPending_ && item.role == style::Role::Primary) {
            if (!GImGui->NavDisableHighlight)
                ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
            focusPending_ = false;
        }
        item.focused = ImGui::IsItemFocused() && !GImGui->NavDisableHighlight;
        note("button", button->operation, caption);
        controls_.back().enabled = canAct(*button);
    } else if (auto* toggle = o.getComponent<engine::Toggle>(); toggle && toggle->interactable) {
        if (claim("##toggle", a, size)) engine::ui::setToggle(*toggle, !toggle->isOn);
        item.hovered = ImGui::IsItemHovered();
        item.focused = ImGui::IsItemFocused() && !GImGui->NavDisableHighlight;
        note("toggle", toggle->operation, caption);
    } else if (auto* s = o.getComponent<engine::HorizontalSelector>()) {
        // A segmented control: every item is a segment of its own. The segments after and
        // before the current one are what the arrows of a selector were.
        const int n = std::max(1, static_cast<int>(s->items.size()));
        const float w = size.x / static_cast<float>(n);
        const int current = s->index;
        for (int i = 0; i < n; ++i) {
            ImGui::PushID(i);
            if (claim("##segment", ImVec2(a.x + w * static_cast<float>(i), a.y), ImVec2(w, size.y)))
                engine::ui::selectIndex(*s, i);
            ImGui::PopID();
            if (ImGui::IsItemHovered())
                (i < current ? item.previousHovered : item.nextHovered) = true;
            if (ImGui::IsItemFocused() && !GImGui->NavDisableHighlight) item.focused = true;
            const char* kind = i == (current + 1) % n       ? "selector-next"
                               : i == (current + n - 1) % n ? "selector-previous"
                                                            : "selector-current";
            note(kind, s->fieldName, s->currentTitle());
        }
    } else if (auto* in = o.getComponent<engine::InputField>(); in && in->interactable) {
        const float px = in->fontSize * item.lookScale;
        ImGui::SetWindowFontScale(px / ctx_->fontPixels);
        std::string& buffer = editing_[in];
        const std::string id = "##" + in->fieldName;
        if (ImGui::GetActiveID() != ImGui::GetID(id.c_str()))
            buffer = in->text; // not being typed in: show what the game holds
        int limit = in->characterLimit;
        ImGui::SetCursorScreenPos(a);
        ImGui::SetNextItemWidth(size.x);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                            ImVec2(10 * item.lookScale, std::max(0.f, (size.y - px) / 2)));
        ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0, 0, 0, 0));
        ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0, 0, 0, 0.04f));
        ImGui::PushStyleColor(ImGuiCol_FrameBgActive, ImVec4(0, 0, 0, 0.06f));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.08f, 0.08f, 0.1f, item.alpha));
        ImGui::InputTextWithHint(id.c_str(), in->placeholder.c_str(), &buffer,
                                 ImGuiInputTextFlags_CallbackEdit, &limitCallback, &limit);
        ImGui::PopStyleColor(4);
        ImGui::PopStyleVar();
        ImGui::SetWindowFontScale(1);
        if (ImGui::IsItemActive()) typing_ = Typing{in->fieldName, buffer};
        if (ImGui::IsItemDeactivatedAfterEdit() && in != committed_)
            engine::ui::enterText(*in, buffer);
        note("input", in->fieldName, in->text);
    }
    ImGui::PopID();
}

} // namespace platform
