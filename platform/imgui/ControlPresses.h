#pragma once
// Turns clicks, taps and keys into the engine's control calls (engine::ui::press and friends)
// and lists the controls shown this frame. Clicks go to the topmost control under the
// pointer. A dialog's backdrop takes every click that misses the dialog's own controls;
// nothing else blocks a click: images and labels are looks only, and the animation clips move
// the look, never the place that takes the click.
#include <imgui.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/PlacedItem.h"
#include "platform/imgui/RenderContext.h"
#include "platform/imgui/ShownParts.h"
#include "platform/imgui/TextFields.h"

namespace platform {

class ControlPresses {
  public:
    explicit ControlPresses(TextFields& fields) : fields_(fields) {}
    // Whether the pages and popups on show changed: then the focus goes to the main action.
    bool pagesChanged(const std::vector<PlacedItem>& items);
    // Gives this frame's clicks and keys to the controls, from the top down (ImGui gives a
    // click to the first item that claims it); draws each in its item's upper layer.
    void submit(std::vector<PlacedItem>& items, const Clips& clips, ImDrawList& dl,
                const RenderContext& ctx);
    // Once everything is painted: a page without a main action keeps ImGui's own focus.
    void endFrame() { focusPending_ = false; }
    const std::vector<ShownControl>& controls() const { return controls_; }

  private:
    // The part of the item's box that is not scrolled out of sight, a..b.
    struct Claim {
        ImVec2 a, b;
        bool clipped;
    };
    void submitOne(PlacedItem& item, const Claim& where);
    void claimBackdrop();
    void claimButton(PlacedItem& item, engine::Button& button, const Claim& where,
                     const std::string& caption);
    void claimSelector(PlacedItem& item, engine::HorizontalSelector& s, const Claim& where);
    void note(const PlacedItem& item, const char* kind, const std::string& name,
              const std::string& label, const Claim& where);

    TextFields& fields_;
    const RenderContext* ctx_ = nullptr;
    std::vector<ShownControl> controls_;
    std::size_t pageKey_ = 0; // the pages and popups on show, for the first focus
    bool focusPending_ = false;
    bool shielded_ = false; // a popup's backdrop was met while submitting, top down
};

} // namespace platform
