/*
 * Converts the figures of a ui-map from device pixels to CSS pixels and measures them against the
 * limits. faults() first walks the controls and texts, judging each alone for size and position
 * and collecting the ones that show. It then compares the collected ones with the cards and with
 * each other, so the collecting loops must come first. smallest() makes its own pass over the same
 * map and reports only the least figures. Nothing is kept between calls.
 */
#include "support/FitCheck.h"

#include <algorithm>
#include <cstdio>

namespace fitcheck {
namespace {

// In CSS pixels. x and y are the lower edges and x + w and y + h the upper ones, so the
// comparisons hold whichever way y runs.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// Missing members count as 0, so a control without a size is reported as too small. The ratio must
// be above 0; at ratio 2, a width of 96 becomes 48.
Rect rectOf(const nlohmann::json& j, float ratio) {
    return {j.value("x", 0.f) / ratio, j.value("y", 0.f) / ratio, j.value("width", 0.f) / ratio,
            j.value("height", 0.f) / ratio};
}

// Overlapping by more than a pixel both ways (touching is fine).
bool overlap(const Rect& a, const Rect& b) {
    // Negative when the two lie apart. Spans 0 to 50 and 49 to 100 share 1 pixel, which is
    // allowed; starting the second at 48 gives 2, which is not.
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 1 && h > 1;
}

// Each edge may stray half a pixel, so that rounding in the layout is no fault.
bool inside(const Rect& r, const Rect& area) {
    return r.x >= area.x - 0.5f && r.y >= area.y - 0.5f && r.x + r.w <= area.x + area.w + 0.5f &&
           r.y + r.h <= area.y + area.h + 0.5f;
}

// Rounds to whole pixels for reading only: a control 47.6 wide is a fault, yet prints as 48.
std::string figures(const Rect& r) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.0f x %.0f at (%.0f, %.0f)", r.w, r.h, r.x, r.y);
    return buf;
}

bool shown(const nlohmann::json& part) {
    return !part.value("covered", false) && !part.value("clipped", false);
}

// A text belongs to a control when it is drawn by it or by one of its parts.
bool belongs(const std::string& textPath, const std::string& controlPath) {
    // The slash keeps "menu/play" from claiming the texts of "menu/player".
    return textPath == controlPath || textPath.rfind(controlPath + "/", 0) == 0;
}

} // namespace

std::vector<std::string> faults(const nlohmann::json& map) {
    std::vector<std::string> out;
    // A missing, zero or negative ratio becomes 1, so the divisions below are always defined.
    const float ratio = map.value("pixelRatio", 1.f) > 0 ? map.value("pixelRatio", 1.f) : 1.f;
    // Without a safe area the whole window serves. With neither, the area stays empty and
    // practically everything that shows is reported as leaving it.
    Rect safe{0, 0, 0, 0};
    if (map.contains("safeArea"))
        safe = rectOf(map["safeArea"], ratio);
    else if (map.contains("window"))
        safe = {0, 0, map["window"][0].get<float>() / ratio, map["window"][1].get<float>() / ratio};
    std::vector<std::pair<Rect, std::string>> controls, texts;
    // Runs parallel to texts: entry i of both describes the same text, so they must be filled
    // together.
    std::vector<std::string> textPaths;
    for (const auto& c : map.value("controls", nlohmann::json::array())) {
        if (!shown(c)) continue;
        const Rect r = rectOf(c, ratio);
        const std::string path = c.value("path", "");
        // The small allowance absorbs float rounding in the division by the ratio.
        if (r.w < kLeastControl - 0.01f || r.h < kLeastControl - 0.01f)
            out.push_back("the control " + path + " is " + figures(r) + " CSS px");
        if (!inside(r, safe))
            out.push_back("the control " + path + " (" + figures(r) + ") leaves the safe area " +
                          figures(safe));
        controls.emplace_back(r, path);
    }
    for (const auto& t : map.value("textBoxes", nlohmann::json::array())) {
        if (t.value("covered", false)) continue;
        const float px = t.value("px", 0.f) / ratio;
        const std::string text = t.value("text", "");
        // A size of 0 means that none was given and is not judged.
        if (px > 0 && px < kLeastText - 0.01f) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1f", px);
            out.push_back("the text \"" + text + "\" is " + buf + " CSS px");
        }
        // Only now, because a clipped text still has its full letter size to check, while its box
        // says nothing about its place.
        if (t.value("clipped", false)) continue;
        const Rect r = rectOf(t, ratio);
        if (!inside(r, safe))
            out.push_back("the text \"" + text + "\" (" + figures(r) + ") leaves the safe area");
        texts.emplace_back(r, text);
        textPaths.push_back(t.value("path", ""));
    }
    // What lies on a card lies wholly on it, and nothing else touches it.
    for (const auto& c : map.value("cards", nlohmann::json::array())) {
        if (!shown(c)) continue;
        const Rect card = rectOf(c, ratio);
        const std::string cardPath = c.value("path", "");
        // Judges one item against this card. An item that does not overlap the card is passed
        // over; one that does must belong to it and lie inside it.
        auto against = [&](const Rect& r, const std::string& path, const std::string& what) {
            if (!overlap(r, card)) return;
            if (!belongs(path, cardPath))
                out.push_back(what + " lies over the card " + cardPath);
            else if (!inside(r, card))
                out.push_back(what + " sticks out of its card " + cardPath);
        };
        for (const auto& [r, path] : controls)
            against(r, path, "the control " + path);
        for (std::size_t i = 0; i < texts.size(); ++i)
            against(texts[i].first, textPaths[i], "the text \"" + texts[i].second + "\"");
    }
    // Starting j after i reports each pair once. Only equal paths are exempt, so a control nested
    // in another and overlapping it is reported.
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j)
            if (controls[i].second != controls[j].second &&
                overlap(controls[i].first, controls[j].first))
                out.push_back("the controls " + controls[i].second + " and " + controls[j].second +
                              " overlap");
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (textPaths[i] != textPaths[j] && overlap(texts[i].first, texts[j].first))
                out.push_back("the texts \"" + texts[i].second + "\" and \"" + texts[j].second +
                              "\" overlap");
        for (const auto& [r, path] : controls)
            if (!belongs(textPaths[i], path) && overlap(texts[i].first, r))
                out.push_back("the text \"" + texts[i].second + "\" lies over the control " + path);
    }
    return out;
}

// Clipped controls are left out but clipped texts count, as in faults().
Smallest smallest(const nlohmann::json& map) {
    Smallest s;
    const float ratio = map.value("pixelRatio", 1.f) > 0 ? map.value("pixelRatio", 1.f) : 1.f;
    for (const auto& c : map.value("controls", nlohmann::json::array())) {
        if (!shown(c)) continue;
        const Rect r = rectOf(c, ratio);
        const float side = std::min(r.w, r.h);
        // 0 stands for none found so far. The shorter side counts, so 60 x 44 gives 44, and on a
        // tie the first control keeps its place.
        if (s.control == 0 || side < s.control) {
            s.control = side;
            s.controlPath = c.value("path", "");
        }
    }
    for (const auto& t : map.value("textBoxes", nlohmann::json::array())) {
        if (t.value("covered", false)) continue;
        const float px = t.value("px", 0.f) / ratio;
        if (px > 0 && (s.text == 0 || px < s.text)) {
            s.text = px;
            s.textShown = t.value("text", "");
        }
    }
    return s;
}

} // namespace fitcheck
