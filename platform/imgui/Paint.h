#pragma once
#include <string>

#include <imgui.h>

#include "engine/Math.h"
#include "engine/ui/Controls.h"
#include "scene/Style.h"

// Drawing primitives of the game's look, in window pixels; `s` is pixels per logical unit.
namespace paint {

ImU32 col(const engine::Color& c, float alpha = 1);
engine::Color mix(const engine::Color& a, const engine::Color& b, float t);
// Lighter towards white (amount > 0) or darker towards black (amount < 0).
engine::Color shaded(const engine::Color& c, float amount);

// A rounded box with the style's soft shadow under it.
void raised(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 fill, float radius, float s, float alpha);
// The keyboard focus ring around a box.
void focusRing(ImDrawList& dl, ImVec2 a, ImVec2 b, float radius, float s, float alpha);

// UTF-8 of one code point.
std::string utf8(unsigned codePoint);

// Where a text was drawn: the box its letters cover and their size, in window pixels.
struct Ink {
    ImVec2 a, b;
    float px = 0;
};

// The size at most `px` at which the text, wrapped to the box's width, fits its height (a long
// message in a fixed panel); no smaller than a little over half of `px`, nor than `least`.
float fittingSize(ImFont* font, float px, ImVec2 a, ImVec2 b, const std::string& text,
                  float least = 0);
// Text wrapped to the box's width, aligned as asked and centred vertically.
Ink text(ImDrawList& dl, ImFont* font, float px, ImVec2 a, ImVec2 b, const std::string& text,
         ImU32 colour, engine::TextAlign align);
// An icon and a caption side by side, centred in the box as one group; a long caption gets
// smaller, down to `least`.
Ink iconAndCaption(ImDrawList& dl, ImFont* font, float px, ImVec2 a, ImVec2 b, style::Icon icon,
                   const std::string& caption, ImU32 colour, float least = 0);
float textWidth(ImFont* font, float px, const std::string& text);

// An arc ring of `fraction` (0..1) of a turn, clockwise from the top.
void ring(ImDrawList& dl, ImVec2 centre, float radius, float fraction, ImU32 colour,
          float thickness);
// Eight dots running round: something is being computed.
void spinner(ImDrawList& dl, ImVec2 centre, float radius, double time, float alpha);
// Confetti-free party bars: the game's logo mark (five level bars that sway).
void levelBars(ImDrawList& dl, ImVec2 centre, float height, double time, float s, float alpha);

} // namespace paint
