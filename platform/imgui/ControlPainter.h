#pragma once
// Paints the controls in the game's style: buttons by their role (flat with their caption,
// round with their icon and the record button's rings), and the segmented selectors.
#include <imgui.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/PaintRecord.h"
#include "platform/imgui/PlacedItem.h"

class AudioRecorder;

namespace platform {

class ControlPainter {
  public:
    explicit ControlPainter(PaintRecord& record) : record_(record) {}
    void paintButton(const PlacedItem& item, ImDrawList& dl, const engine::Button& button);
    void paintSelector(const PlacedItem& item, ImDrawList& dl, const engine::HorizontalSelector& s);

  private:
    struct Face {
        engine::Color fill, ink;
        style::Icon icon;
    };
    Face faceOf(const PlacedItem& item, const AudioRecorder* recorder) const;
    void paintRound(const PlacedItem& item, ImDrawList& dl, Face face, ImVec2 a, ImVec2 b,
                    float alpha, const std::string& text, const AudioRecorder* recorder);
    void paintRecordRings(const PlacedItem& item, ImDrawList& dl);
    void paintNoMicrophone(const PlacedItem& item, ImDrawList& dl, ImVec2 c, ImVec2 cb, float d,
                           float alpha);

    PaintRecord& record_;
};

} // namespace platform
