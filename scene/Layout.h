#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"

// Building blocks of the screens. The canvas is 540 x 960 logical units, portrait. An
// element's position is its top-left corner relative to its parent's, y growing downward;
// its size is its width and height in the same units.
namespace layout {

inline constexpr float kWidth = 540.f;
inline constexpr float kHeight = 960.f;

struct Box {
    float x = 0, y = 0, w = kWidth, h = kHeight;
};

engine::GameObject& object(engine::GameObject* parent, const std::string& name, Box box);

// A panel with a background colour; hidden when `shown` is false.
engine::GameObject& panel(engine::GameObject* parent, const std::string& name, Box box,
                          engine::Color background, bool shown = true);

engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    Box box, float fontSize = 24);

// A button that calls `operation`; its caption is a text on the same object.
engine::Button& button(engine::GameObject& parent, const std::string& name,
                       const std::string& operation, const std::string& caption, Box box,
                       std::function<void()> onClick = {});

engine::InputField& input(engine::GameObject& parent, const std::string& name,
                          const std::string& fieldName, Box box, int characterLimit = 15);

engine::Toggle& toggle(engine::GameObject& parent, const std::string& name,
                       const std::string& operation, Box box);

engine::HorizontalSelector& selector(engine::GameObject& parent, const std::string& name,
                                     const std::string& fieldName,
                                     const std::vector<std::string>& titles, Box box);

// A small panel over a page (it shields the page from input): a message and its buttons,
// built by the caller.
engine::GameObject& dialog(engine::GameObject& parent, const std::string& name,
                           const std::string& message);

// A dialog with a message and one closing button that calls `operation`.
engine::GameObject& notice(engine::GameObject& parent, const std::string& name,
                           const std::string& message, const std::string& operation,
                           std::function<void()> close);

// Places the n-th of several buttons of a dialog.
Box dialogButton(int n, int of);

// A header bar across the top of a page that has no title label; `heading` (may be empty) is
// drawn on it. Built before what sits on it, which is drawn over it.
engine::GameObject& headerBar(engine::GameObject& page, const std::string& heading = "",
                              unsigned icon = 0);

// A page's Back control as the round icon at the left of its header bar.
void headerBack(engine::GameObject& back);

} // namespace layout
