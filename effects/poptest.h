#pragma once
#include "engine/Component.h"

// Hides its element when it is disabled, so that it stays hidden until something shows it.
class poptest : public engine::ComponentBase<poptest> {
  public:
    void onDisable() override;
};
