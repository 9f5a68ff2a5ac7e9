#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace platform {

// Where an element goes when the screens gave it no place of its own (position and size left
// at the engine's defaults): its parent stacks such children top to bottom, full width, each
// as tall as its content — a control a finger-sized row, a label its wrapped text, a panel its
// own stacked children. The labels inside a control share the control's box.
struct Box {
    float x = 0, y = 0, w = 0, h = 0; // logical units, relative to the parent's top-left
};

// False for an element at the engine's default place and size.
bool hasOwnLayout(const engine::GameObject& o);

// The box of an element with a layout of its own: its position and size.
Box ownBox(const engine::GameObject& o);

// Height of wrapped text of `fontSize` in a box `width` wide.
using TextHeight = std::function<float(const std::string& text, float fontSize, float width)>;

struct Flow {
    std::vector<std::pair<const engine::GameObject*, Box>> boxes;
    float bottom = 0; // where the stack ends
};

// The boxes of the shown children of `o` (a box of width x height) without a layout of their
// own.
Flow flowChildren(const engine::GameObject& o, float width, float height, const TextHeight& th);

// The height `o` takes in a stack `width` wide.
float flowHeight(const engine::GameObject& o, float width, const TextHeight& th);

} // namespace platform
