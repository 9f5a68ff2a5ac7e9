#pragma once
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

// Keeps a page's template element, from which the page makes its tiles or rows (copies go
// under the template's parent; the template itself stays hidden).
class TemplateHolder : public engine::ComponentBase<TemplateHolder> {
  public:
    engine::Ref<engine::GameObject> template_; // "template" is a keyword

    void remapReferences(const engine::CloneMap& map) override { template_.remap(map); }
};
