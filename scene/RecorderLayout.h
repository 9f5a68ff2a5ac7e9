#pragma once
#include <string>

#include "audio/AudioRecorder.h"
#include "engine/Object.h"
#include "scene/Layout.h"

namespace menuscene {

// A recording slot of the menus: its own audio player, a record button (when recordOp is
// given) and a play button, each with a background and a logo whose colours show the
// slot's state. The buttons' handlers are bound by the row or popup that holds the slot.
AudioRecorder& buildRecorder(engine::GameObject& parent, const std::string& name, layout::Box box,
                             const std::string& recordOp, const std::string& playOp);

} // namespace menuscene
