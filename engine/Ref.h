#pragma once
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class Component;

// Anything a Ref can point at. Its token dies with the object (destroy()), so every
// Ref to it reads as absent from then on, even while the memory is still held.
class Lifetime {
  public:
    Lifetime() = default;
    // A copy is a new object with a life of its own.
    Lifetime(const Lifetime&) : alive_(std::make_shared<char>(0)) {}
    Lifetime& operator=(const Lifetime&) { return *this; }

    std::weak_ptr<const void> lifeToken() const { return alive_; }
    bool alive() const { return alive_ != nullptr; }

  protected:
    void endLifetime() { alive_.reset(); }

  private:
    std::shared_ptr<const void> alive_ = std::make_shared<char>(0);
};

// Maps the objects and components of a template to their copies (see GameObject::instantiate).
class CloneMap {
  public:
    void add(const void* original, void* copy) { map_[original] = copy; }

    // The copy of p when p lies inside the copied subtree, p itself otherwise.
    template <class T> T* map(T* p) const {
        if (!p) return nullptr;
        auto it = map_.find(key(p));
        if (it == map_.end()) return p;
        return fromKey<T>(it->second);
    }
    template <class T> void remap(T*& p) const { p = map(p); }

  private:
    template <class T> static const void* key(T* p) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<const Component*>(p);
        else
            return static_cast<const GameObject*>(p);
    }
    template <class T> static T* fromKey(void* v) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(static_cast<Component*>(v));
        else
            return static_cast<T*>(static_cast<GameObject*>(v));
    }
    std::unordered_map<const void*, void*> map_;
};

// Weak handle to a GameObject or a Component (T derives from one of them).
// get() returns nullptr once the target has been destroyed: never a dangling pointer.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) token_ = p->lifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const std::shared_ptr<U>& p) : Ref(static_cast<T*>(p.get())) {}

    T* get() const { return (ptr_ && !token_.expired()) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { *this = Ref(); }

    // Same target (both absent counts as the same).
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    // After instantiate: point at the copy when the target was inside the copied subtree.
    void remap(const CloneMap& m) {
        if (T* p = get()) *this = Ref(m.map(p));
    }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> token_;
};

template <class T> void remapAll(std::vector<Ref<T>>& refs, const CloneMap& m) {
    for (auto& r : refs)
        r.remap(m);
}

} // namespace engine
