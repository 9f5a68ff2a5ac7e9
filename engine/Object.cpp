/*
 * Keeps the object tree and runs the components' lifecycle calls as objects are moved, shown,
 * hidden, copied and destroyed. Children are owned through shared pointers by their parent, or by
 * the scene for roots, while the link to the parent is a plain pointer. Changes to the tree
 * compare whether an object is active before and after, then walk the subtree to call the handlers
 * that are due. Since handlers can change the tree during such a walk, the walks hold references,
 * loop by index and check state again after calls. Flags on each component keep awake to a single
 * call and pair onEnable with onDisable.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

std::shared_ptr<GameObject> GameObject::create(std::string name, GameObject* parent) {
    auto o = std::make_shared<GameObject>(Key{}, std::move(name));
    // Linking needs shared_from_this, which works only once a shared_ptr owns the object, so it
    // cannot happen in the constructor.
    o->setParent(parent);
    return o;
}

GameObject::~GameObject() = default;

void GameObject::setParent(GameObject* newParent) {
    // The list erased from below may hold the last owning reference; without this one the object
    // could die halfway through the move.
    auto keep = shared_from_this();
    bool wasActive = activeInHierarchy();
    if (parent_) {
        auto& sib = parent_->children_;
        // Removal comes before insertion, so setting the same parent again simply moves the object
        // to the end of the list.
        sib.erase(std::remove(sib.begin(), sib.end(), keep), sib.end());
    } else if (inScene_) {
        if (auto* e = Engine::instance()) {
            auto& r = e->scene().roots_;
            r.erase(std::remove(r.begin(), r.end(), keep), r.end());
        }
        inScene_ = false;
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(keep);
    } else if (auto* e = Engine::instance()) {
        e->scene().roots_.push_back(keep);
        inScene_ = true;
    }
    bool nowActive = activeInHierarchy();
    // Handlers run only when the move changes the active state. Going from one active parent to
    // another calls nothing.
    if (nowActive && !wasActive) activateTree();
    if (!nowActive && wasActive) deactivateTree();
}

Vec3 GameObject::worldScale() const {
    Vec3 s = scale;
    for (auto* p = parent_; p; p = p->parent_)
        s = {s.x * p->scale.x, s.y * p->scale.y, s.z * p->scale.z};
    return s;
}

Vec3 GameObject::worldPosition() const {
    if (!parent_) return position;
    Vec3 pp = parent_->worldPosition();
    Vec3 ps = parent_->worldScale();
    // The offset is scaled by the ancestors but not by the object's own scale: a parent at x = 10
    // with scale 2 puts a child at local x = 3 at world x = 16.
    return {pp.x + position.x * ps.x, pp.y + position.y * ps.y, pp.z + position.z * ps.z};
}

void GameObject::setWorldPosition(Vec3 p) {
    if (!parent_) {
        position = p;
        return;
    }
    Vec3 pp = parent_->worldPosition();
    Vec3 ps = parent_->worldScale();
    // Inverts worldPosition: world x = 16 under that parent gives (16 - 10) / 2 = 3. On an axis
    // with zero parent scale no local value can reach the target, so 0 is stored.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
    position = {div(p.x - pp.x, ps.x), div(p.y - pp.y, ps.y), div(p.z - pp.z, ps.z)};
}

bool GameObject::activeInHierarchy() const {
    for (auto* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->destroyed_) return false;
    return true;
}

void GameObject::setActive(bool shown) {
    if (shown == activeSelf_ || destroyed_) return;
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = shown;
    // Under a hidden parent only the flag changes; the handlers run when the parent is shown and
    // its walk reaches this object.
    if (!parentActive) return;
    if (shown)
        activateTree();
    else
        deactivateTree();
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner and the list entry are set before activation, so awake can already reach its
    // object and find the component there.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (!activeInHierarchy()) return;
    auto* e = Engine::instance();
    if (e && e->building()) return;
    activateComponent(raw);
}

void GameObject::activateComponent(Component* c) {
    if (c->destroyed_) return;
    if (!c->awoken_) {
        // Set before the call, so an activation triggered from inside awake does not run it a
        // second time.
        c->awoken_ = true;
        c->invoke("awake", &Component::awake);
    }
    // Everything is tested after awake, which may have disabled or destroyed the component or
    // hidden its object.
    if (c->enabled_ && !c->enableCalled_ && activeInHierarchy() && !c->destroyed_) {
        c->enableCalled_ = true;
        c->invoke("onEnable", &Component::onEnable);
    }
}

void GameObject::activateTree() {
    auto* e = Engine::instance();
    if (e && e->building()) return;
    auto keep = shared_from_this();
    // Index loops: handlers may add components or children while we walk.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (!activeInHierarchy()) return; // a handler hid us again
        activateComponent(components_[i].get());
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // A copy of the pointer keeps the child alive if one of its handlers removes it from the
        // list.
        auto child = children_[i];
        if (child->activeSelf_ && activeInHierarchy()) child->activateTree();
    }
}

void GameObject::deactivateTree() {
    auto keep = shared_from_this();
    auto* e = Engine::instance();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Sequences end even for a component that is not enabled, so this does not depend on
        // enableCalled_.
        if (e) e->endSequencesOf(*c);
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->invoke("onDisable", &Component::onDisable);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        auto child = children_[i];
        // A child hidden by its own flag was already inactive, so its subtree has nothing to
        // switch off.
        if (child->activeSelf_) child->deactivateTree();
    }
}

void GameObject::destroyTree() {
    auto keep = shared_from_this();
    auto* e = Engine::instance();
    // Descendants go first, so their handlers still find this object's components undestroyed.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->destroyTree();
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (e) e->endSequencesOf(*c);
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->invoke("onDisable", &Component::onDisable);
        }
        // Set before onDestroy, so a further destroy from that handler passes over this component.
        c->destroyed_ = true;
        // A component that never ran awake gets no onDestroy, so the handler need not cope with a
        // missing setup.
        if (c->awoken_) c->invoke("onDestroy", &Component::onDestroy);
        if (e) e->endSequencesOf(*c); // onDestroy may have started one
        c->endLifetime();
    }
    destroyed_ = true;
    endLifetime();
}

void GameObject::destroy() {
    if (destroyed_) return;
    auto keep = shared_from_this();
    // Only the top object is unlinked afterwards. Destroyed descendants stay attached beneath it
    // and are released with it.
    destroyTree();
    // Detach without lifecycle calls: everything has already been told.
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), keep), sib.end());
        parent_ = nullptr;
    } else if (inScene_) {
        if (auto* e = Engine::instance()) {
            auto& r = e->scene().roots_;
            r.erase(std::remove(r.begin(), r.end(), keep), r.end());
        }
        inScene_ = false;
    }
    // The Engine takes a reference because the caller may be a handler of this very object, with
    // its code still running after the return.
    if (auto* e = Engine::instance()) e->keepUntilFrameEnd(keep);
}

GameObject* GameObject::find(std::string_view childName) const {
    for (auto& c : children_) {
        if (c->name == childName) return c.get();
        // A child's whole subtree is searched before its next sibling, so a deep match under the
        // first child wins over a direct second child.
        if (auto* f = c->find(childName)) return f;
    }
    return nullptr;
}

GameObject* GameObject::findPath(std::string_view path) const {
    const GameObject* cur = this;
    // An empty path yields this object, and a trailing slash is harmless: "a/" leaves nothing
    // after "a". The first child with a matching name is followed without trying a namesake, so
    // "a/b" fails if only the second "a" has a "b".
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::shared_ptr<GameObject> GameObject::cloneTree(CloneMap& map,
                                                  std::vector<Component*>& made) const {
    auto o = std::make_shared<GameObject>(Key{}, name);
    o->position = position;
    o->scale = scale;
    o->size = size;
    o->opacity = opacity;
    o->activeSelf_ = activeSelf_;
    // Records old and new addresses of objects and components, so that references can be
    // translated later.
    map.add(this, o.get());
    for (auto& c : components_) {
        auto copy = c->clone();
        copy->owner_ = o.get();
        map.add(static_cast<const Component*>(c.get()), copy.get());
        made.push_back(copy.get());
        o->components_.push_back(std::move(copy));
    }
    for (auto& ch : children_) {
        auto cc = ch->cloneTree(map, made);
        // Linked directly and not through setParent, so no handler runs on a half-built copy.
        cc->parent_ = o.get();
        o->children_.push_back(cc);
    }
    return o;
}

std::shared_ptr<GameObject> GameObject::instantiate(const GameObject& templ, GameObject* parent) {
    CloneMap map;
    std::vector<Component*> made;
    auto copy = templ.cloneTree(map, made);
    // Remapping waits for the whole tree, since a component may refer to an object that is copied
    // after it.
    for (auto* c : made)
        guarded("remapReferences", [&] { c->remapReferences(map); });
    // Attach as an inactive object, then show it: the ordinary activation runs awake/onEnable.
    bool shown = copy->activeSelf_;
    // A copy without a parent already counts as active, so setParent under an active parent would
    // see no change and awake would never run. Hiding it first turns setActive into a real
    // transition; a template that was hidden stays hidden and its copy waits.
    copy->activeSelf_ = false;
    copy->setParent(parent);
    copy->setActive(shown);
    return copy;
}

} // namespace engine
