#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

// A scene object: name, shown/hidden, parent and children, transform, components.
// Held as shared_ptr by its parent (root objects by the Scene of the Engine).
class GameObject : public std::enable_shared_from_this<GameObject>, public Lifetime {
  public:
    // New shown object, last child of parent (nullptr: a root of the current Engine's scene;
    // without an Engine the returned pointer is its only owner).
    static std::shared_ptr<GameObject> create(std::string name, GameObject* parent = nullptr);

    // Deep copy of templ's subtree (objects, shown flags, transforms, components via clone())
    // as the last child of parent (nullptr: scene root). References held by the copied
    // components that point into the subtree are remapped to the copies (remapReferences).
    // The copy's components then awake/enable as any object made active would.
    static std::shared_ptr<GameObject> instantiate(const GameObject& templ,
                                                   GameObject* parent = nullptr);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    Vec3 position;       // local, relative to the parent
    Vec3 scale{1, 1, 1}; // local
    Vec2 size{100, 30};  // layout size of a UI element, in parent units
    // A dialog over its page (a popup, a confirmation, a notice): while it shows, the page
    // under it is dimmed and takes no press.
    bool modal = false;
    float opacity = 1; // multiplies the colours of this subtree when drawn

    Vec3 worldPosition() const;
    void setWorldPosition(Vec3 p);
    Vec3 worldScale() const;

    void setActive(bool shown);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const; // false under a hidden parent, and once destroyed
    bool destroyed() const { return destroyed_; }

    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    // Moves this object to be the last child of newParent (nullptr: scene root).
    void setParent(GameObject* newParent);
    std::shared_ptr<GameObject> self() { return shared_from_this(); }

    // Depth-first search of the descendants (not this object) by name.
    GameObject* find(std::string_view childName) const;
    // "a/b/c" path of descendants.
    GameObject* findPath(std::string_view path) const;

    // Immediately: onDisable and onDestroy of every component in the subtree, sequences
    // ended, detached from the parent; Refs read as absent. The memory is released at the
    // end of the current frame, so a handler may destroy its own object.
    void destroy();

    template <class T, class... A> T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object first, then descendants depth-first; hidden ones only when includeInactive.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& o) {
            if (!found) found = o.getComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, [&](const GameObject& o) {
            for (auto& c : o.components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Walks this object and its descendants depth-first; f returns false to stop.
    template <class F> bool visit(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy()) return true;
        if (!f(*this)) return false;
        for (auto& c : children_)
            if (!c->visit(includeInactive, f)) return false;
        return true;
    }

  private:
    friend class Engine;
    friend class Scene;
    struct Key {};

  public:
    explicit GameObject(Key, std::string n) : name(std::move(n)) {}

  private:
    void attach(std::unique_ptr<Component> c);
    void activateTree(); // awake / onEnable where due
    void activateComponent(Component* c);
    void deactivateTree(); // onDisable and sequence end where due
    void destroyTree();
    std::shared_ptr<GameObject> cloneTree(CloneMap& map, std::vector<Component*>& made) const;

    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool inScene_ = false; // a root held by the Engine's scene
};

} // namespace engine
