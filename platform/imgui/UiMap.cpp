/*
 * Describes the screen as JSON and keeps a file in step with it. toJson builds the text from the
 * Screen alone; update compares it with last_, the text last put in place, and on a difference
 * writes a temporary file and renames it over the real one. A reader therefore finds either the
 * old map or the new one.
 */
#include "platform/imgui/UiMap.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace platform {

std::string UiMap::toJson(const Screen& screen) {
    nlohmann::json j;
    j["window"] = {screen.width, screen.height};
    j["texts"] = screen.texts;
    j["capturing"] = screen.capturing;
    j["pixelRatio"] = screen.pixelRatio;
    const Insets& in = screen.safe;
    // The insets become a rectangle: a width of 1000 with 20 kept clear at each side gives x 20
    // and width 960.
    j["safeArea"] = {{"x", in.left},
                     {"y", in.top},
                     {"width", screen.width - in.left - in.right},
                     {"height", screen.height - in.top - in.bottom}};
    // Set before the null check, so readers find an empty list rather than a missing key when no
    // cards are given.
    j["cards"] = nlohmann::json::array();
    if (screen.cards)
        for (const auto& c : *screen.cards)
            j["cards"].push_back({{"path", c.path},
                                  {"x", c.x},
                                  {"y", c.y},
                                  {"width", c.width},
                                  {"height", c.height},
                                  {"clipped", c.clipped},
                                  {"covered", c.covered}});
    // Texts whose letter size is zero or less are left out.
    j["textBoxes"] = nlohmann::json::array();
    if (screen.drawn)
        for (const auto& t : *screen.drawn)
            if (t.px > 0)
                j["textBoxes"].push_back({{"text", t.text},
                                          {"path", t.path},
                                          {"px", t.px},
                                          {"x", t.x},
                                          {"y", t.y},
                                          {"width", t.width},
                                          {"height", t.height},
                                          {"clipped", t.clipped},
                                          {"covered", t.covered}});
    j["controls"] = nlohmann::json::array();
    // Listed top to bottom on screen, then left to right: the order a player reads them.
    std::vector<const ShownControl*> sorted;
    // Pointers into screen.controls avoid copying the controls; they hold only while that vector
    // is unchanged.
    for (auto& c : screen.controls)
        sorted.push_back(&c);
    // Heights are compared exactly, so a control even slightly higher comes first wherever it lies
    // across the screen. Controls at the same point keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto* a, auto* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
    for (auto* c : sorted)
        j["controls"].push_back({{"kind", c->kind},
                                 {"name", c->name},
                                 {"path", c->path},
                                 {"label", c->label},
                                 {"around", c->around},
                                 {"x", c->x},
                                 {"y", c->y},
                                 {"width", c->width},
                                 {"height", c->height},
                                 {"enabled", c->enabled},
                                 {"clipped", c->clipped},
                                 {"covered", c->covered}});
    // Object keys come out sorted, so an equal screen gives equal text, which update's comparison
    // needs. The strings have to be valid UTF-8, or dump throws.
    return j.dump(1);
}

void UiMap::update(const Screen& screen) {
    std::string text = toJson(screen);
    if (text == last_) return;
    // Placed beside the target so that the rename stays within one file system.
    const auto tmp = std::filesystem::path(file_.string() + ".tmp");
    {
        // The inner scope closes the stream before the rename, which Windows can refuse for an
        // open file.
        std::ofstream out(tmp, std::ios::trunc);
        out << text;
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file_, ec);
    // Remembered only once the new file is in place, so a failed attempt is repeated on the next
    // update, even for the same screen.
    if (!ec) last_ = std::move(text);
}

} // namespace platform
