/*
 * Carries out user actions on UI controls and keeps a selector's index, label and callback in
 * step. The functions in ui first check that the control can be used, then change its state, and
 * then run its handlers through guarded(). A button press goes through the installed gate if there
 * is one. Selector steps all end in select(), which clamps, redraws and only then notifies.
 */
#include "engine/ui/Controls.h"

#include <algorithm>

#include "engine/Guarded.h"
#include "engine/Object.h"
#include "engine/Utf8.h"
#include "engine/ui/Animation.h"

namespace engine {

void HorizontalSelector::awake() {
    updateUI();
}

std::string HorizontalSelector::currentTitle() const {
    if (index < 0 || index >= int(items.size())) return {};
    return items[std::size_t(index)].title;
}

void HorizontalSelector::updateUI() {
    if (items.empty())
        index = 0;
    else
        index = std::clamp(index, 0, int(items.size()) - 1);
    Text* t = label.get();
    if (!t) t = gameObject().getComponentInChildren<Text>(true);
    if (t) t->text = currentTitle();
}

void HorizontalSelector::select(int i) {
    int before = index;
    index = i;
    updateUI();
    // The comparison uses the clamped index: with three items and index 2, select(9) lands on 2
    // again and makes no call.
    if (index != before && onValueChanged) onValueChanged(index);
}

void HorizontalSelector::step(int d) {
    int n = int(items.size());
    if (n == 0) return;
    int i = index + d;
    if (loop)
        i = ((i % n) + n) % n;
    else
        i = std::clamp(i, 0, n - 1);
    select(i);
}

namespace ui {

namespace {
template <class C> bool usable(const C& c) {
    return c.isActiveAndEnabled() && c.interactable && !parkedInHierarchy(c.gameObject());
}
} // namespace

namespace {
PressGate& pressGate() {
    static PressGate gate;
    return gate;
}
} // namespace

void setPressGate(PressGate gate) {
    pressGate() = std::move(gate);
}

bool press(Button& b) {
    if (!usable(b)) return false;
    // A usable button without onClick counts as pressed, but neither its lead-in nor the gate
    // runs.
    if (!b.onClick) return true;
    // The lead-in or the handler may hide or destroy its own button: what they need is copied
    // first.
    const std::string operation = b.operation;
    const std::function<void()> leadIn = b.leadIn;
    const std::function<void()> handler = b.onClick;
    guarded(operation.empty() ? "Button" : operation.c_str(), [&] {
        if (const auto& gate = pressGate()) {
            gate(operation, leadIn, handler);
        } else {
            if (leadIn) leadIn();
            handler();
        }
    });
    return true;
}

bool setToggle(Toggle& t, bool on) {
    if (!usable(t)) return false;
    if (t.isOn == on) return true;
    // Stored before the callback, so a handler that reads the toggle sees the new state.
    t.isOn = on;
    if (t.onValueChanged)
        guarded(t.operation.empty() ? "Toggle" : t.operation.c_str(),
                [&] { t.onValueChanged(on); });
    return true;
}

std::string limitText(const std::string& s, int limit) {
    if (limit <= 0) return s;
    int points = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a code point; any other byte starts one. Cutting
        // only at a start never splits a character: "aéb" takes four bytes, and limit 2 keeps the
        // first three.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (points == limit) return s.substr(0, i);
            ++points;
        }
    }
    return s;
}

bool enterText(InputField& f, const std::string& text) {
    if (!usable(f)) return false;
    // Typed or pasted bytes that are not UTF-8 never reach a name, a document or a dump.
    f.text = limitText(validUtf8(text), f.characterLimit);
    const char* what = f.fieldName.empty() ? "InputField" : f.fieldName.c_str();
    if (f.onValueChanged) guarded(what, [&] { f.onValueChanged(f.text); });
    // Guarded apart from the call above, so an exception there does not stop this one. It passes
    // the field's current text, including any change onValueChanged made to it.
    if (f.onEndEdit) guarded(what, [&] { f.onEndEdit(f.text); });
    return true;
}

namespace {
// The result tells whether the selector was active, not whether the selection moved: a step at the
// end of a selector that does not loop still returns true.
template <class F> bool onSelector(HorizontalSelector& s, F&& f) {
    if (!s.isActiveAndEnabled()) return false;
    guarded(s.fieldName.empty() ? "HorizontalSelector" : s.fieldName.c_str(), f);
    return true;
}
} // namespace

bool selectNext(HorizontalSelector& s) {
    return onSelector(s, [&] { s.next(); });
}
bool selectPrevious(HorizontalSelector& s) {
    return onSelector(s, [&] { s.previous(); });
}
bool selectIndex(HorizontalSelector& s, int index) {
    return onSelector(s, [&] { s.select(index); });
}

} // namespace ui
} // namespace engine
