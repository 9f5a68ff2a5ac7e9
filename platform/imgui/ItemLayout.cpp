#include "platform/imgui/ItemLayout.h"

#include <algorithm>
#include <cfloat>

#include "scene/ListLayout.h"

namespace platform {

using engine::GameObject;

void ItemLayout::layOut(const engine::Scene& scene, const PortraitLayout& l, ImVec2 a, ImVec2 b,
                        ImFont* font) {
    items_.clear();
    clips_.assign(
        1, {std::max(a.y, l.visibleTop), std::min(b.y, std::max(l.visibleBottom, l.visibleTop))});
    const Xform canvas{a.x, a.y, l.scale};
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
}

void ItemLayout::place(const GameObject& o, const Box& at, Size designed, Xform hit, Xform look,
                       float alpha, int clip) {
    // A zero-sized element shows nothing, nor do its children; nor does one parked off screen
    // until its animation player brings it back (a turn's record button before the sound).
    if (!o.activeInHierarchy() || at.w <= 0 || at.h <= 0) return;
    if (const auto* a = o.getComponent<engine::Animation>(); a && a->parked()) return;
    const bool dialog = o.modal;
    if (dialog || !o.parent()) alpha *= motion_.fadeIn(o);
    Look tw = motion_.lookOf(o);
    alpha *= tw.alpha;
    PlacedItem item = describe(o, clip);
    motion_.count(o);
    // A transition card slides in from the right as it appears.
    if (item.role == style::Role::SoundCard || item.role == style::Role::PassCard) {
        const float u = std::clamp(motion_.ageOf(o) / style::kMotion.cardEnter, 0.f, 1.f);
        const float eased = 1 - (1 - u) * (1 - u) * (1 - u);
        tw.dx += (1 - eased) * 420;
        alpha *= std::min(1.f, 0.3f + eased);
    }
    item.alpha = alpha;
    Xform childHit = boxOf(o, at, hit, 1, 0, 0, item.ha, item.hb);
    Xform childLook = boxOf(o, at, look, tw.scale, tw.dx, tw.dy, item.la, item.lb);
    item.lookScale = childLook.s;

    // Children without a place of their own are stacked in this one.
    const Flow flow = flowChildren(o, at.w, at.h, textHeight_);
    if (!flow.boxes.empty() && !o.getComponent<engine::Button>() &&
        !o.getComponent<engine::Toggle>())
        if (const auto* t = o.getComponent<engine::Text>(); t && !t->text.empty())
            item.titleHeight = (textHeight_(t->text, t->fontSize, at.w - 24) + 12) * childLook.s;
    if (dialog) {
        PlacedItem backdrop = item;
        backdrop.backdrop = true;
        backdrop.clip = 0;
        items_.push_back(backdrop);
    }
    items_.push_back(item);

    const std::vector<Child> kids = childrenOf(o, at, designed, flow);
    const int childClip = scrollChildren(o, item, at, flow, kids, clip, childHit, childLook);
    for (const Child& c : kids)
        place(*c.o, c.box, c.designed, childHit, childLook, alpha, childClip);
}

PlacedItem ItemLayout::describe(const GameObject& o, int clip) const {
    PlacedItem item;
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
    return item;
}

ItemLayout::Xform ItemLayout::boxOf(const GameObject& o, const Box& at, Xform x, float extra,
                                    float dx, float dy, ImVec2& a, ImVec2& b) {
    const float w = at.w * x.s, h = at.h * x.s;
    const float cx = x.x + (at.x + dx) * x.s + w / 2;
    const float cy = x.y + (at.y + dy) * x.s + h / 2;
    const float sx = std::max(0.f, o.scale.x * extra), sy = std::max(0.f, o.scale.y * extra);
    a = ImVec2(cx - w * sx / 2, cy - h * sy / 2);
    b = ImVec2(cx + w * sx / 2, cy + h * sy / 2);
    return Xform{a.x, a.y, x.s * std::min(sx, sy)};
}

std::vector<ItemLayout::Child> ItemLayout::childrenOf(const GameObject& o, const Box& at,
                                                      Size designed, const Flow& flow) const {
    // Children with a place of their own adapt it to this element's size, when that is not
    // the size it was designed at; a list's rows keep their heights and spacing and scroll.
    const bool list = o.getComponent<ListLayout>() != nullptr;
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
    return kids;
}

int ItemLayout::scrollChildren(const GameObject& o, const PlacedItem& item, const Box& at,
                               const Flow& flow, const std::vector<Child>& kids, int clip,
                               Xform& hit, Xform& look) {
    // A panel whose children reach past its bottom scrolls.
    float contentBottom = flow.bottom;
    for (const Child& c : kids)
        if (c.o->activeInHierarchy() && hasOwnLayout(*c.o))
            contentBottom = std::max(contentBottom, c.box.y + c.box.h);
    if (at.h < 100 || contentBottom <= at.h + 1) return clip;
    const float offset = scrolling_.scrollPanel(o, item.ha, item.hb, contentBottom - at.h, hit.s);
    const auto& outer = clips_[static_cast<std::size_t>(clip)];
    clips_.emplace_back(std::max(outer.first, item.ha.y), std::min(outer.second, item.hb.y));
    hit.y -= offset * hit.s;
    look.y -= offset * look.s;
    return static_cast<int>(clips_.size() - 1);
}

} // namespace platform
