#pragma once
// What the painters of a frame share and leave behind: the faces and least text size, what
// each element is painted on (for the contrast of what lies on it), every text painted with
// its colours and place, and the raised cards.
#include <imgui.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/ElementMotion.h"
#include "platform/imgui/Paint.h"
#include "platform/imgui/PlacedItem.h"
#include "platform/imgui/RenderContext.h"
#include "platform/imgui/ShownParts.h"
#include "platform/imgui/TextFields.h"

namespace platform {

class PaintRecord {
  public:
    PaintRecord(const ElementMotion& motion, const TextFields& fields)
        : motion_(motion), fields_(fields) {}
    // Before the first element of a frame is painted.
    void begin(const RenderContext& ctx, const Clips& clips);

    const RenderContext& ctx() const { return *ctx_; }
    const ElementMotion& motion() const { return motion_; }
    const TextFields& fields() const { return fields_; }
    const Clips::value_type& clipOf(const PlacedItem& item) const {
        return (*clips_)[static_cast<std::size_t>(item.clip)];
    }
    ImFont* regular() const;
    ImFont* bold() const;
    // Names and titles, and the words on controls, are bold.
    ImFont* fontFor(const PlacedItem& item) const;
    // The least text size, in window pixels.
    float leastPx() const;

    // What the element (or its nearest painted parent) is painted on.
    engine::Color backgroundOf(const engine::GameObject* o) const;
    void paintedOn(const engine::GameObject& o, const engine::Color& c) { background_[&o] = c; }
    // A text painted for the element, at `where`.
    void note(const PlacedItem& item, const std::string& text, float fontSize,
              const engine::Color& ink, const engine::Color& background, const paint::Ink& where);
    // A raised card painted in the window box a..b.
    void card(const PlacedItem& item, ImVec2 a, ImVec2 b);
    // A text that the window tests read in drawing order.
    void listText(const std::string& text);
    // What was painted before the topmost popup lies under it.
    void coverUnder(std::size_t texts, std::size_t cards);

    const std::vector<std::string>& texts() const { return texts_; }
    const std::vector<DrawnText>& drawn() const { return drawn_; }
    const std::vector<DrawnCard>& cards() const { return cards_; }

  private:
    const ElementMotion& motion_;
    const TextFields& fields_;
    const RenderContext* ctx_ = nullptr;
    const Clips* clips_ = nullptr;
    std::vector<std::string> texts_;
    std::vector<DrawnText> drawn_;
    std::vector<DrawnCard> cards_;
    std::map<const engine::GameObject*, engine::Color> background_; // what it is painted on
};

} // namespace platform
