#pragma once
// Paints the scene's texts by their role: the header's title, the logo, players' names, tags,
// medals, the results' score bars that fill as their numbers count up, the podium's blocks.
// A long text in a fixed box gets smaller rather than spill, and a text keeps its contrast.
#include <imgui.h>

#include <map>
#include <string>
#include <utility>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/PaintRecord.h"
#include "platform/imgui/PlacedItem.h"

namespace platform {

class TextPainter {
  public:
    explicit TextPainter(PaintRecord& record) : record_(record) {}
    void paint(const PlacedItem& item, ImDrawList& dl, const engine::Text& t);

  private:
    // A text as it is about to be painted: its box, what it reads and in which face and size.
    struct Line {
        ImVec2 a, b;
        std::string shown;
        float size;
        engine::Color ink, bg;
        ImFont* font;
    };
    Line lineOf(const PlacedItem& item, const engine::Text& t) const;
    void paintLogo(const PlacedItem& item, ImDrawList& dl, const Line& line);
    void paintChip(const PlacedItem& item, ImDrawList& dl, const engine::Text& t, const Line& line);
    void paintMedal(const PlacedItem& item, ImDrawList& dl, const Line& line);
    void paintScoreBar(const PlacedItem& item, ImDrawList& dl, const engine::Text& t, Line& line);
    void paintPodium(const PlacedItem& item, ImDrawList& dl, const Line& line);

    PaintRecord& record_;
    std::map<const engine::Text*, std::pair<std::string, double>> scoreSince_;
};

} // namespace platform
