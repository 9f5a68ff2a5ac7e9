/*
 * Walks the items of a frame from the topmost down, lays an invisible ImGui button over the
 * visible part of those that act, and turns clicks into engine calls. Hover, hold and focus are
 * written back to the items for the painters, and a list of the controls shown is built along the
 * way. pagesChanged has to run before submit for a new page to get its first focus, and endFrame
 * drops a request that nothing used.
 */
#include "platform/imgui/ControlPresses.h"

#include <imgui_internal.h>

#include <algorithm>
#include <functional>

#include "engine/Ui.h"
#include "platform/imgui/ControlReadiness.h"
#include "platform/imgui/PortraitLayout.h"

namespace platform {

using engine::GameObject;

namespace {

// Collects texts from the control, its parent and its grandparent, one list for each. A list stops
// at 24 texts; labels go in first, so input texts are left out once labels have filled it.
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

// Returns true in the frame of the click. The button becomes ImGui's last item, which the hover,
// focus and rectangle queries after a claim refer to.
bool claim(const char* id, ImVec2 at, ImVec2 size) {
    ImGui::SetCursorScreenPos(at);
    return ImGui::InvisibleButton(id, size);
}

// ImGui switches its focus highlight off while the mouse is in use, so focus counts here just for
// keyboard or gamepad navigation.
bool keyboardFocused() {
    return ImGui::IsItemFocused() && !GImGui->NavDisableHighlight;
}

} // namespace

// Folds the modal items and those at least as large as a full page into one key, in order, so a
// change of order counts as a change too. The key starts at 0, so a first frame without such items
// reports no change.
bool ControlPresses::pagesChanged(const std::vector<PlacedItem>& items) {
    std::size_t key = 0;
    for (const PlacedItem& it : items)
        if (!it.backdrop && (it.o->modal || (it.o->size.x >= PortraitLayout::kWidth &&
                                             it.o->size.y >= PortraitLayout::kHeight)))
            key = key * 31 + std::hash<const void*>{}(it.o);
    if (key == pageKey_) return false;
    focusPending_ = true;
    pageKey_ = key;
    return true;
}

void ControlPresses::submit(std::vector<PlacedItem>& items, const Clips& clips, ImDrawList& dl,
                            const RenderContext& ctx) {
    ctx_ = &ctx;
    controls_.clear();
    fields_.beginFrame(items);
    shielded_ = false;
    // Testing before the decrement lets the unsigned index reach 0 without wrapping: three items
    // give 2, 1, 0.
    for (std::size_t i = items.size(); i-- > 0;) {
        // Item i draws in channel 2i + 2, so the draw list must already be split into at least 2n
        // + 1 channels for n items.
        dl.ChannelsSetCurrent(2 * static_cast<int>(i) + 2);
        PlacedItem& item = items[i];
        const auto& clip = clips[static_cast<std::size_t>(item.clip)];
        // Clips cut the height, not the width. A box from 100 to 200 under a clip of 150 to 600
        // takes clicks from 150 to 200 and is marked clipped.
        const ImVec2 a(item.ha.x, std::max(item.ha.y, clip.first));
        const ImVec2 b(item.hb.x, std::min(item.hb.y, clip.second));
        // A box scrolled out of sight is neither clickable nor listed, and InvisibleButton doesn't
        // accept a zero size.
        if (b.x - a.x < 1 || b.y - a.y < 1) continue;
        submitOne(item, {a, b, a.y > item.ha.y + 0.5f || b.y < item.hb.y - 0.5f});
    }
}

void ControlPresses::submitOne(PlacedItem& item, const Claim& where) {
    const GameObject& o = *item.o;
    const ImVec2 a = where.a, size(where.b.x - a.x, where.b.y - a.y);
    // The object's address keeps the shared names such as "##button" apart and stays the same from
    // frame to frame, as ImGui needs to follow a press.
    ImGui::PushID(&o);
    const auto* text = o.getComponentInChildren<engine::Text>();
    const std::string caption = text ? text->text : std::string();
    // The first kind that fits wins. A Button or Toggle that is not interactable falls through to
    // the later tests and claims nothing if none of them fits.
    if (item.backdrop) {
        claimBackdrop();
    } else if (auto* button = o.getComponent<engine::Button>(); button && button->interactable) {
        claimButton(item, *button, where, caption);
    } else if (auto* toggle = o.getComponent<engine::Toggle>(); toggle && toggle->interactable) {
        if (claim("##toggle", a, size)) engine::ui::setToggle(*toggle, !toggle->isOn);
        item.hovered = ImGui::IsItemHovered();
        item.focused = keyboardFocused();
        note(item, "toggle", toggle->operation, caption, where);
    } else if (auto* s = o.getComponent<engine::HorizontalSelector>()) {
        claimSelector(item, *s, where);
    } else if (auto* in = o.getComponent<engine::InputField>(); in && in->interactable) {
        fields_.submit(item, *in, a, size, *ctx_);
        note(item, "input", in->fieldName, in->text, where);
    }
    ImGui::PopID();
}

// Items below are submitted after this and are listed as covered; the dialog's own controls lie
// above, so they were claimed before the flag was set.
void ControlPresses::claimBackdrop() {
    shielded_ = true; // what lies under it takes no click
    const auto& l = ctx_->layout;
    claim("##backdrop", ImVec2(l.origin.x, std::max(l.origin.y, l.visibleTop)),
          ImVec2(l.width * l.scale, l.visibleBottom - std::max(l.origin.y, l.visibleTop)));
}

void ControlPresses::claimButton(PlacedItem& item, engine::Button& button, const Claim& where,
                                 const std::string& caption) {
    // A control drawn disabled takes the click and does nothing with it.
    const ImVec2 size(where.b.x - where.a.x, where.b.y - where.a.y);
    // The claim has to stand first: with canAct in front, a disabled button would submit no item,
    // and the queries below would describe the previous control.
    if (claim("##button", where.a, size) && canAct(button)) engine::ui::press(button);
    item.hovered = ImGui::IsItemHovered();
    item.held = ImGui::IsItemActive();
    // For a player on the keyboard, a new page or popup puts the focus on its main action (a
    // pointer or a finger leaves the focus where ImGui has it).
    if (focusPending_ && item.role == style::Role::Primary) {
        if (!GImGui->NavDisableHighlight)
            ImGui::SetFocusID(ImGui::GetItemID(), ImGui::GetCurrentWindow());
        // Cleared even when no focus was set, so the topmost primary button uses up the request
        // and one further down can't take it.
        focusPending_ = false;
    }
    item.focused = keyboardFocused();
    note(item, "button", button.operation, caption, where);
    // Changes the entry that note has just added, so it must follow that call. canAct is asked
    // again and reflects what the press left behind.
    controls_.back().enabled = canAct(button);
}

void ControlPresses::claimSelector(PlacedItem& item, engine::HorizontalSelector& s,
                                   const Claim& where) {
    // A segmented control: every item is a segment of its own. The segments after and before
    // the current one are what the arrows of a selector were.
    const ImVec2 a = where.a, size(where.b.x - a.x, where.b.y - a.y);
    const int n = std::max(1, static_cast<int>(s.items.size()));
    const float w = size.x / static_cast<float>(n);
    // Kept from before the loop because selectIndex can change the selection halfway, and the
    // remaining segments are still judged against the old one.
    const int current = s.index;
    for (int i = 0; i < n; ++i) {
        ImGui::PushID(i);
        if (claim("##segment", ImVec2(a.x + w * static_cast<float>(i), a.y), ImVec2(w, size.y)))
            engine::ui::selectIndex(s, i);
        ImGui::PopID();
        if (ImGui::IsItemHovered()) (i < current ? item.previousHovered : item.nextHovered) = true;
        if (keyboardFocused()) item.focused = true;
        // With three segments and the first one current, the second is listed as next and the
        // third as previous, since the order wraps around. With two, the other segment is both and
        // is listed as next.
        const char* kind = i == (current + 1) % n       ? "selector-next"
                           : i == (current + n - 1) % n ? "selector-previous"
                                                        : "selector-current";
        note(item, kind, s.fieldName, s.currentTitle(), where);
    }
}

// Takes the rectangle from ImGui's last item, so it has to be called before another item is
// submitted. The surrounding texts are gathered only on request, as that searches up to three
// subtrees for each control.
void ControlPresses::note(const PlacedItem& item, const char* kind, const std::string& name,
                          const std::string& label, const Claim& where) {
    const GameObject& o = *item.o;
    const ImVec2 ia = ImGui::GetItemRectMin(), ib = ImGui::GetItemRectMax();
    controls_.push_back({kind, name, engine::ui::pathOf(o), label,
                         ctx_->listTexts ? textsAround(o) : std::vector<std::vector<std::string>>{},
                         ia.x, ia.y, ib.x - ia.x, ib.y - ia.y});
    controls_.back().clipped = where.clipped;
    controls_.back().covered = shielded_;
}

} // namespace platform
