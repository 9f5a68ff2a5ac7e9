#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

// Stacks the shown children of its object from the top, one under the other, in rows of
// `columns`: the tile and row lists grow with the catalog.
class ListLayout : public engine::ComponentBase<ListLayout> {
  public:
    float spacing = 8;
    int columns = 1;

    void update() override {
        auto& list = gameObject();
        int n = 0;
        for (auto& child : list.children()) {
            if (!child->activeSelf()) continue;
            const int col = n % columns, row = n / columns;
            child->position.x = static_cast<float>(col) * (child->size.x + spacing);
            child->position.y = static_cast<float>(row) * (child->size.y + spacing);
            ++n;
        }
    }
};
