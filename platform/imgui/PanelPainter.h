#pragma once
// Paints the elements that are not controls: the analysis diagrams, the header bar, the cards
// (popups, tiles, rows, the turn's cards, the tutorial), the spinner, a panel's heading, the
// toggles' boxes and the text fields' frames.
#include <imgui.h>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/PaintRecord.h"
#include "platform/imgui/PlacedItem.h"

namespace platform {

class PanelPainter {
  public:
    explicit PanelPainter(PaintRecord& record) : record_(record) {}
    void paint(const PlacedItem& item, ImDrawList& dl);

  private:
    bool paintImage(const PlacedItem& item, ImDrawList& dl);
    // Paints what the panel is and says what it is painted in.
    engine::Color paintSurface(const PlacedItem& item, ImDrawList& dl);
    engine::Color paintTile(const PlacedItem& item, ImDrawList& dl, const engine::Color& below);
    engine::Color paintPlain(const PlacedItem& item, ImDrawList& dl, const engine::Color& below);
    void paintMarks(const PlacedItem& item, ImDrawList& dl);
    void paintHeading(const PlacedItem& item, ImDrawList& dl, const engine::Color& here);
    void paintToggleBox(const PlacedItem& item, ImDrawList& dl, const engine::Toggle& toggle);
    void noteField(const PlacedItem& item, ImDrawList& dl, const engine::InputField& in,
                   const engine::Color& here);

    PaintRecord& record_;
};

} // namespace platform
