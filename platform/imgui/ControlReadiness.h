#pragma once
// Whether a press of a control would act now: what is drawn faded and does nothing with a
// click.
#include "engine/Engine.h"
#include "engine/Ui.h"

namespace platform {

bool canAct(const engine::Button& button);

} // namespace platform
