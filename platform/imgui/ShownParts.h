#pragma once
// What a frame showed, as the window tests and the checks of readability read it: the
// controls with their boxes, the texts with their colours, the raised cards.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace platform {

// A control as drawn this frame, in window pixels: what a player can click, and what the
// window tests read to know where to click.
struct ShownControl {
    std::string kind;  // "button", "toggle", "input", "selector-previous", "selector-next"
    std::string name;  // the operation or field name
    std::string path;  // "Root/Panel/Button"
    std::string label; // the text shown on it
    // The texts shown on it and below it, then below its parent, then below its grandparent
    // (its tile or row): how a test tells apart the many "toggle" controls of a list.
    std::vector<std::vector<std::string>> around;
    float x = 0, y = 0, width = 0, height = 0;
    bool enabled = true;  // drawn as able to act now (a press would do something)
    bool clipped = false; // partly scrolled out of its list: only its shown part takes clicks
    bool covered = false; // under a popup, which takes its clicks
};

// A text as drawn this frame: what it reads, its size in logical units and the colours of the
// text and of what it sits on (for the contrast check).
struct DrawnText {
    std::string text;
    std::string path;
    float fontSize = 24;
    engine::Color ink, background;
    bool disabled = false; // on a control that cannot be used now
    // Where its letters are and how big, in window pixels (px 0: not known).
    float x = 0, y = 0, width = 0, height = 0, px = 0;
    bool clipped = false; // partly scrolled out of its list
    bool covered = false; // under a popup
};

// A raised card as drawn this frame (a popup, a tile, a row, the tutorial), in window pixels:
// what lies on it must lie wholly on it.
struct DrawnCard {
    std::string path;
    float x = 0, y = 0, width = 0, height = 0;
    bool clipped = false, covered = false;
};

} // namespace platform
