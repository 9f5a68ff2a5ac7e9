#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "state/Subsection.h"
#include "state/question.h"

// A category tile (and the all-categories control): the category it stands for and
// whether it is selected for merging or deleting.
class SubsectionUI : public engine::ComponentBase<SubsectionUI> {
  public:
    std::shared_ptr<Subsection> subsec;
    bool toggleOn = false;
    // Where the tile's presses lead (set where the screens are built): a category's page, and
    // the set-up of a game of the given sounds; the catalog that "all categories" plays.
    std::function<void(std::shared_ptr<Subsection>)> openCategory, setUpGame;
    const std::vector<std::shared_ptr<Subsection>>* catalog = nullptr;

    void awake() override; // binds the tile's controls to this tile

    void toggle();
    void toggleOff();
    void editPage();
    void chooseSub();
    void chooseAll();
};
