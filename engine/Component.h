#pragma once
#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Sequence.h"

namespace engine {

class GameObject;

// A behaviour attached to a GameObject. The engine calls, each inside an error guard
// (an escaping exception is logged as an exception and ends only that call):
//   awake()      once, when the object is first active in the hierarchy (at addComponent or
//                instantiate if it already is; after a SceneBuild when built inside one);
//   onEnable()   each time it becomes active and enabled;  onDisable() the reverse;
//   start()      once, at the beginning of the first frame in which it is active and enabled;
//   fixedUpdate() every 0.02 s of game time;  update() once per frame;
//   onDestroy()  when the object is destroyed (after onDisable), if it had awoken.
class Component : public Lifetime {
  public:
    Component() = default;
    Component(const Component& o) : Lifetime(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *owner_; }

    virtual void awake() {}
    virtual void start() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void update() {}
    virtual void fixedUpdate() {}

    // Copy of this component for instantiate (ComponentBase provides it).
    virtual std::unique_ptr<Component> clone() const = 0;
    // After instantiate: repoint references into the copied subtree at their copies.
    virtual void remapReferences(const CloneMap&) {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Runs a timed sequence owned by this component: its first step runs at once, the rest
    // on later frames. Hiding or destroying the object ends it (see Sequence.h). Starting on an
    // inactive object logs an error, destroys the sequence unrun and returns an empty handle.
    SequenceHandle startSequence(Sequence s);
    // Ends every sequence this component started.
    void stopAllSequences();

    // "MainMenuManager on Canvas/Menu": for messages.
    std::string describe() const;

  private:
    friend class GameObject;
    friend class Engine;
    // Runs one lifecycle call; an escaping exception is logged as an exception naming the call,
    // the component and its object.
    void invoke(const char* phase, void (Component::*call)());
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false; // onEnable delivered, onDisable pending
    bool destroyed_ = false;
};

// CRTP helper: class Foo : public engine::ComponentBase<Foo> { ... } gets clone() by copy.
template <class Derived> class ComponentBase : public Component {
  public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace engine
