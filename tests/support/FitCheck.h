#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Whether a screen fits a phone, read from its ui-map (UiMap::toJson, the window's --ui-map
// file, the web page's soundalikeUiMap()): every control at least 48 x 48 CSS pixels and
// inside the safe area, no text under 12 CSS pixels, no two controls and no two texts on top of
// each other, no text over a control other than its own, and what lies on a raised card (a
// popup, a tile, a row) wholly on it while nothing else touches it. Parts a popup covers and parts
// scrolled half out of their list are left to the screens where they show whole. The same
// rules as tests/web/fit.mjs.
namespace fitcheck {

inline constexpr float kLeastControl = 48; // CSS pixels
inline constexpr float kLeastText = 12;

// One line per fault, naming the control or text and its figures in CSS pixels.
std::vector<std::string> faults(const nlohmann::json& map);

// The smallest control side and text size of the screen, in CSS pixels (0 when there is none).
struct Smallest {
    float control = 0, text = 0;
    std::string controlPath, textShown;
};
Smallest smallest(const nlohmann::json& map);

} // namespace fitcheck
