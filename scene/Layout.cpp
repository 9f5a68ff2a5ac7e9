/*
 * Builds the basic interface parts, each as a new object with a box and the components it needs.
 * Everything goes through object(), and the larger parts are stacked on the smaller: a notice is a
 * dialog with one button, and a dialog is a hidden modal panel with a message. The functions
 * return references, so callers can adjust a part or keep its address.
 */
#include "scene/Layout.h"

#include "scene/Style.h"

namespace layout {

namespace {
constexpr engine::Color kCaption = style::kPalette.ink;
constexpr engine::Color kDialog = style::kPalette.surface;
constexpr float kDialogX = 40, kDialogY = 300, kDialogW = 460, kDialogH = 300;
} // namespace

// A null parent is allowed and is how the canvas is made.
engine::GameObject& object(engine::GameObject* parent, const std::string& name, Box box) {
    auto o = engine::GameObject::create(name, parent);
    o->position = {box.x, box.y, 0};
    o->size = {box.w, box.h};
    return *o;
}

engine::GameObject& panel(engine::GameObject* parent, const std::string& name, Box box,
                          engine::Color background, bool shown) {
    auto& p = object(parent, name, box);
    p.addComponent<engine::Image>().color = background;
    p.setActive(shown);
    return p;
}

engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    Box box, float fontSize) {
    auto& t = object(&parent, name, box).addComponent<engine::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = kCaption;
    return t;
}

// Background, caption and button share one object, so the caption's text component can be reached
// from the button's object. With no callback given, the button still carries its operation name.
engine::Button& button(engine::GameObject& parent, const std::string& name,
                       const std::string& operation, const std::string& caption, Box box,
                       std::function<void()> onClick) {
    auto& o = object(&parent, name, box);
    o.addComponent<engine::Image>().color = {0.98f, 0.78f, 0.25f, 1};
    auto& text = o.addComponent<engine::Text>();
    text.text = caption;
    text.color = kCaption;
    auto& b = o.addComponent<engine::Button>();
    b.operation = operation;
    b.onClick = std::move(onClick);
    return b;
}

engine::InputField& input(engine::GameObject& parent, const std::string& name,
                          const std::string& fieldName, Box box, int characterLimit) {
    auto& o = object(&parent, name, box);
    o.addComponent<engine::Image>().color = {1, 1, 1, 1};
    auto& f = o.addComponent<engine::InputField>();
    f.fieldName = fieldName;
    f.characterLimit = characterLimit;
    return f;
}

// Adds no background image, unlike the button, input and selector.
engine::Toggle& toggle(engine::GameObject& parent, const std::string& name,
                       const std::string& operation, Box box) {
    auto& t = object(&parent, name, box).addComponent<engine::Toggle>();
    t.operation = operation;
    return t;
}

engine::HorizontalSelector& selector(engine::GameObject& parent, const std::string& name,
                                     const std::string& fieldName,
                                     const std::vector<std::string>& titles, Box box) {
    auto& o = object(&parent, name, box);
    o.addComponent<engine::Image>().color = {1, 1, 1, 1};
    auto& text = o.addComponent<engine::Text>();
    text.color = kCaption;
    auto& s = o.addComponent<engine::HorizontalSelector>();
    s.fieldName = fieldName;
    for (const auto& t : titles)
        s.items.push_back({t});
    // The selector points at the text on its own object, so that text component must stay for as
    // long as the selector does.
    s.label = &text;
    return s;
}

engine::GameObject& dialog(engine::GameObject& parent, const std::string& name,
                           const std::string& message) {
    auto& d = panel(&parent, name, {kDialogX, kDialogY, kDialogW, kDialogH}, kDialog, false);
    d.modal = true; // drawn over the page, which it shields
    // The message ends at 190, which leaves 14 above the buttons, as these start at 204.
    label(d, "Message", message, {24, 24, kDialogW - 48, 166}, 26);
    return d;
}

engine::GameObject& notice(engine::GameObject& parent, const std::string& name,
                           const std::string& message, const std::string& operation,
                           std::function<void()> close) {
    auto& d = dialog(parent, name, message);
    button(d, "Close", operation, "OK", dialogButton(0, 1), std::move(close));
    return d;
}

// Splits the dialog's width evenly, with a gap of 20 at both sides and between buttons. One button
// is 420 wide; two are 200 wide, at 20 and 240. The index n starts at 0, and the count must be at
// least 1 because the width is divided by it.
Box dialogButton(int n, int of) {
    const float gap = 20,
                w = (kDialogW - gap * static_cast<float>(of + 1)) / static_cast<float>(of);
    return {gap + static_cast<float>(n) * (w + gap), kDialogH - 96, w, 76};
}

// The icon arrives as a plain number and is cast unchecked, so it has to be a value of
// style::Icon.
engine::GameObject& headerBar(engine::GameObject& page, const std::string& heading, unsigned icon) {
    auto& bar =
        panel(&page, "HeaderBar", {0, 0, kWidth, style::kSpace.headerH}, style::kPalette.header);
    style::give(bar, style::Role::Header, static_cast<style::Icon>(icon)).prefix = heading;
    return bar;
}

// Replaces whatever box the control was built with, so call it after the control has been created.
void headerBack(engine::GameObject& back) {
    back.position = {14, 18, 0};
    back.size = {64, 64};
}

} // namespace layout
