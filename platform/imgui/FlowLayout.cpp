/*
 * Stacks the children that have no place of their own inside their parent and measures the height
 * this takes. flowHeight and flowChildren call each other: a panel's height comes from the boxes
 * of its children, and a stacked child's height comes from flowHeight at the narrower inner width.
 * Text is measured through the caller's TextHeight, and nothing is stored between calls.
 */
#include "platform/imgui/FlowLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/Ui.h"
#include "scene/Style.h"

namespace platform {
namespace {

constexpr float kPad = 12, kGap = 10, kControl = 64, kToggle = 56;

bool isControl(const engine::GameObject& o) {
    return o.getComponent<engine::Button>() || o.getComponent<engine::Toggle>() ||
           o.getComponent<engine::InputField>() || o.getComponent<engine::HorizontalSelector>();
}

// A label alone: a text with nothing inside it.
const engine::Text* loneLabel(const engine::GameObject& o) {
    if (isControl(o) || !o.children().empty() || o.scale.x == 0 || o.scale.y == 0) return nullptr;
    const auto* t = o.getComponent<engine::Text>();
    return t && !t->text.empty() && t->text.find('\n') == std::string::npos ? t : nullptr;
}

} // namespace

bool hasOwnLayout(const engine::GameObject& o) {
    // The engine's defaults double as the mark for having no layout, so an element set to exactly
    // this size at the origin is stacked too.
    if (o.size != engine::Vec2{100, 30}) return true;
    return !(o.position == engine::Vec3{});
}

Box ownBox(const engine::GameObject& o) {
    return {o.position.x, o.position.y, o.size.x, o.size.y};
}

float flowHeight(const engine::GameObject& o, float width, const TextHeight& th) {
    // Shrunk to nothing (the round's own sound slots): it takes no room either.
    if (o.scale.x == 0 || o.scale.y == 0) return 0;
    float own = 0;
    if (o.getComponent<engine::Toggle>())
        own = kToggle;
    else if (isControl(o))
        own = kControl;
    if (const auto* t = o.getComponent<engine::Text>(); t && !t->text.empty())
        own = std::max(own, th(t->text, t->fontSize, width - 2 * kPad) + 12);
    if (const auto* img = o.getComponent<engine::Image>();
        img && img->sprite && img->sprite->texture && img->sprite->texture->width() > 0) {
        const auto& tex = *img->sprite->texture;
        // The picture keeps its proportions at full width up to 420 units. In a width of 300 a 200
        // x 100 texture asks for 150, while a 100 x 200 one would need 600 and gets 420.
        own = std::max(own, std::min(420.f, width * tex.height() / tex.width()));
    }
    if (isControl(o)) {
        // Its labels sit inside it, but a long caption makes it taller.
        for (auto& c : o.children())
            if (c->activeSelf() && !hasOwnLayout(*c))
                if (const auto* t = c->getComponent<engine::Text>())
                    own = std::max(own, th(t->text, t->fontSize, width - 2 * kPad) + 16);
        return own;
    }
    const Flow f = flowChildren(o, width, own, th);
    return f.boxes.empty() ? own : std::max(own, f.bottom + kPad);
}

Flow flowChildren(const engine::GameObject& o, float width, float height, const TextHeight& th) {
    Flow f;
    const bool control = isControl(o);
    float y = kPad;
    if (const auto* t = o.getComponent<engine::Text>(); t && !t->text.empty() && !control)
        y += th(t->text, t->fontSize, width - 2 * kPad) + kGap; // its own title comes first
    const auto& kids = o.children();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const auto& c = kids[i];
        if (!c->activeSelf() || hasOwnLayout(*c)) continue;
        if (!control && loneLabel(*c)) {
            // Short labels in a row (a rank, a name, a score) share one line when each fits
            // its column.
            std::vector<std::pair<const engine::GameObject*, const engine::Text*>> run;
            std::size_t j = i;
            // The run ends after four labels or at the first shown child that is not a lone label;
            // hidden children are passed over without ending it.
            for (; j < kids.size() && run.size() < 4; ++j) {
                if (!kids[j]->activeSelf()) continue;
                const auto* t = hasOwnLayout(*kids[j]) ? nullptr : loneLabel(*kids[j]);
                if (!t) break;
                run.emplace_back(kids[j].get(), t);
            }
            if (run.size() >= 2) {
                const float n = static_cast<float>(run.size());
                // For a width of 344 and three labels this is (344 - 24 - 20) / 3 = 100, with the
                // columns at x = 12, 122 and 232.
                const float col = (width - 2 * kPad - (n - 1) * kGap) / n;
                float lineH = 0;
                bool fits = true;
                for (auto [obj, t] : run) {
                    // A width of 1e6 never wraps in practice, so this is the height of a single
                    // line. A label fits when its column needs no more than that, with half a unit
                    // left for rounding.
                    const float oneLine = th(t->text, t->fontSize, 1e6f);
                    fits = fits && th(t->text, t->fontSize, col) <= oneLine + 0.5f;
                    lineH = std::max(lineH, oneLine + 12);
                }
                // When one label does not fit, only the first of the run is stacked below, and the
                // next child then tries a run of its own.
                if (fits) {
                    float x = kPad;
                    for (auto [obj, t] : run) {
                        f.boxes.push_back({obj, {x, y, col, lineH}});
                        x += col + kGap;
                    }
                    y += lineH + kGap;
                    // j is one past the last child taken in, and the loop's ++i moves on to it.
                    i = j - 1;
                    continue;
                }
            }
        }
        if (control) {
            // Its caption fills it; an icon (an image without text) sits at its left end.
            if (c->getComponent<engine::Image>() && !c->getComponent<engine::Text>()) {
                // A control 64 high gets an icon of 38.4, placed 12.8 from its top; from a height
                // of about 67 the side stays at 40.
                const float side = std::min(height * 0.6f, 40.f);
                f.boxes.push_back({c.get(), {kPad, (height - side) / 2, side, side}});
            } else {
                f.boxes.push_back({c.get(), {0, 0, width, height}});
            }
            continue;
        }
        const float h = flowHeight(*c, width - 2 * kPad, th);
        if (h <= 0) continue; // nothing to show: a bare decoration
        f.boxes.push_back({c.get(), {kPad, y, width - 2 * kPad, h}});
        y += h + kGap;
    }
    // The last box added a gap that is taken back here. With no title and no boxes this leaves 12
    // - 10 = 2, which is why flowHeight tests for empty boxes before using it.
    f.bottom = control ? height : y - kGap;
    return f;
}

} // namespace platform
