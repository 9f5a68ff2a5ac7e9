/*
 * Lists the controls a user could operate at this moment and looks them up by kind and name.
 * findControls() walks the scene from its roots, keeps the usable controls and then adds the texts
 * shown under each. The typed finders search a freshly built list on every call, so their answer
 * follows the scene's current state.
 */
#include "engine/ui/Find.h"

#include "engine/Engine.h"
#include "engine/ui/Animation.h"

namespace engine::ui {

std::string pathOf(const GameObject& o) {
    std::string p = o.name;
    // Climbs from the object to its root, putting each parent in front, which gives a path such as
    // "Canvas/Menu/Start".
    for (auto* q = o.parent(); q; q = q->parent())
        p = q->name + "/" + p;
    return p;
}

namespace {
std::vector<std::string> textsUnder(const GameObject& o) {
    std::vector<std::string> out;
    for (auto* t : o.getComponentsInChildren<Text>(false))
        if (t->enabled()) out.push_back(t->text);
    return out;
}
} // namespace

std::vector<ControlInfo> findControls(const Scene& scene) {
    std::vector<ControlInfo> out;
    for (auto& root : scene.roots())
        root->visit(false, [&](const GameObject& o) {
            for (auto& c : o.components()) {
                Component* comp = c.get();
                // Tested per component, because one may be disabled while others on the same
                // object are not.
                if (!comp->isActiveAndEnabled() || parkedInHierarchy(o)) continue;
                if (auto* b = dynamic_cast<Button*>(comp); b && b->interactable)
                    out.push_back({ControlInfo::Kind::Button, b->operation, pathOf(o), comp, {}});
                else if (auto* t = dynamic_cast<Toggle*>(comp); t && t->interactable)
                    out.push_back({ControlInfo::Kind::Toggle, t->operation, pathOf(o), comp, {}});
                else if (auto* f = dynamic_cast<InputField*>(comp); f && f->interactable)
                    out.push_back(
                        {ControlInfo::Kind::InputField, f->fieldName, pathOf(o), comp, {}});
                else if (auto* s = dynamic_cast<HorizontalSelector*>(comp))
                    out.push_back({ControlInfo::Kind::Selector, s->fieldName, pathOf(o), comp, {}});
            }
            return true;
        });
    for (auto& c : out)
        c.texts = textsUnder(c.control->gameObject());
    return out;
}

namespace {
// The cast is sound because findControls() sets the kind only after a dynamic_cast to that type
// succeeded. When names repeat, the first in scene order wins. Null means no usable control
// matches, even if a hidden or disabled one has that name. The pointer is borrowed from the scene,
// so it must not be kept past the control's life.
template <class T> T* first(const Scene& scene, ControlInfo::Kind k, const std::string& name) {
    for (auto& c : findControls(scene))
        if (c.kind == k && c.name == name) return static_cast<T*>(c.control);
    return nullptr;
}
} // namespace

Button* findButton(const Scene& s, const std::string& op) {
    return first<Button>(s, ControlInfo::Kind::Button, op);
}
Toggle* findToggle(const Scene& s, const std::string& op) {
    return first<Toggle>(s, ControlInfo::Kind::Toggle, op);
}
InputField* findInput(const Scene& s, const std::string& name) {
    return first<InputField>(s, ControlInfo::Kind::InputField, name);
}
HorizontalSelector* findSelector(const Scene& s, const std::string& name) {
    return first<HorizontalSelector>(s, ControlInfo::Kind::Selector, name);
}

} // namespace engine::ui
