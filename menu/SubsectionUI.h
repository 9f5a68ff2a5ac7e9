#pragma once
#include <memory>

#include "engine/Component.h"
#include "state/Subsection.h"
#include "state/question.h"

// A category tile (and the all-categories control): the category it stands for and
// whether it is selected for merging or deleting.
class SubsectionUI : public engine::ComponentBase<SubsectionUI> {
  public:
    std::shared_ptr<Subsection> subsec;
    bool toggleOn = false;

    void awake() override; // binds the tile's controls to this tile

    void toggle();
    void toggleOff();
    void editPage();
    void chooseSub();
    void chooseAll();
};
