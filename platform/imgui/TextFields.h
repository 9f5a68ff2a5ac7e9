#pragma once
// Typing into the scene's text fields: ImGui keeps what is typed until the field is left, and
// the game hears of it then (engine::ui::enterText). A field being typed in keeps to its number
// of characters.
#include <imgui.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/PlacedItem.h"
#include "platform/imgui/RenderContext.h"

namespace platform {

// The text field being typed in this frame, and what it holds (a phone's keyboard starts from
// it).
struct Typing {
    std::string field, text;
};

class TextFields {
  public:
    // Before the controls take their clicks: a click away from the field being typed in ends
    // the typing, and the click goes on to what is under the pointer.
    void beginFrame(const std::vector<PlacedItem>& items);
    // The field drawn by ImGui in the window box from `a`, `size` big.
    void submit(const PlacedItem& item, engine::InputField& in, ImVec2 a, ImVec2 size,
                const RenderContext& ctx);
    // Whether the field is being typed in now.
    bool typingIn(const engine::InputField* in) const;
    const std::optional<Typing>& typing() const { return typing_; }

  private:
    void endEditOnClickElsewhere(const std::vector<PlacedItem>& items);

    std::map<const engine::InputField*, std::string> editing_;
    std::optional<Typing> typing_;
    const engine::InputField* committed_ = nullptr; // its typing was ended this frame
};

} // namespace platform
