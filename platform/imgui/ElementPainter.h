#pragma once
// Paints every placed element in the game's style (scene/Style.h), each in its item's lower
// layer, in placing order: later siblings over earlier ones, a dialog's dimmed backdrop over
// the page under it.
#include <imgui.h>

#include <vector>

#include "platform/imgui/ControlPainter.h"
#include "platform/imgui/PaintRecord.h"
#include "platform/imgui/PanelPainter.h"
#include "platform/imgui/PlacedItem.h"
#include "platform/imgui/TextPainter.h"

namespace platform {

class ElementPainter {
  public:
    explicit ElementPainter(PaintRecord& record)
        : record_(record), controls_(record), panels_(record), texts_(record) {}
    void paintAll(const std::vector<PlacedItem>& items, ImDrawList& dl);

  private:
    void paint(const PlacedItem& item, ImDrawList& dl);

    PaintRecord& record_;
    ControlPainter controls_;
    PanelPainter panels_;
    TextPainter texts_;
};

} // namespace platform
