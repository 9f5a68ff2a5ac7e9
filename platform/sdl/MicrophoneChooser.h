#pragma once
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"

namespace platform {

// The choice of microphone on the settings page: a selector of "Default microphone" and the
// capture devices, kept for the run (the engine's preferred device). The window adds it to the
// page once the scene is built, and refreshes it when devices come or go.
class MicrophoneChooser {
  public:
    static constexpr const char* kDefault = "Default microphone";
    static constexpr const char* kFieldName = "microphoneSelector";

    // Adds a label and the selector to `page` at `top` (logical units); false without a page.
    bool attach(engine::GameObject* page, float top = 640);
    // Lists the devices anew; the chosen one stays chosen, shown as the default while unplugged.
    void refresh(const std::vector<std::string>& devices);
    engine::HorizontalSelector* selector() const { return selector_.get(); }

  private:
    engine::Ref<engine::HorizontalSelector> selector_;
};

} // namespace platform
