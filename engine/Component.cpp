/*
 * Delivers lifecycle calls and keeps onEnable and onDisable paired. setEnabled() records the flag,
 * then uses enableCalled_ to decide whether a callback is due, and invoke() logs what escapes from
 * it under the name built by describe(). Sequences are handed to the engine, which runs them for
 * this component.
 */
#include "engine/Component.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/ui/Find.h"

namespace engine {

Component::~Component() = default;

std::string Component::describe() const {
    int status = 0;
    // The demangler allocates the name with malloc, hence the free below, which accepts null. On
    // failure the raw type name is used.
    char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string type = (status == 0 && name) ? name : typeid(*this).name();
    std::free(name);
    return owner_ ? type + " on " + ui::pathOf(*owner_) : type;
}

void Component::invoke(const char* phase, void (Component::*call)()) {
    try {
        (this->*call)();
    } catch (const std::exception& e) {
        Log::exception(e.what(), std::string(phase) + " of " + describe());
    } catch (...) {
        Log::exception("unknown exception", std::string(phase) + " of " + describe());
    }
}

bool Component::isActiveAndEnabled() const {
    return owner_ && enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (on == enabled_ || destroyed_) return;
    enabled_ = on;
    if (!owner_ || !owner_->activeInHierarchy()) return;
    auto* e = Engine::instance();
    // While a scene is being built only the flag changes, and no callback is sent from here.
    if (e && e->building()) return;
    if (on && awoken_ && !enableCalled_) {
        // Set before the call, so that a setEnabled(false) made inside onEnable finds it set and
        // delivers onDisable.
        enableCalled_ = true;
        invoke("onEnable", &Component::onEnable);
    } else if (!on && enableCalled_) {
        enableCalled_ = false;
        invoke("onDisable", &Component::onDisable);
    }
}

SequenceHandle Component::startSequence(Sequence s) {
    auto* e = Engine::instance();
    if (!e) {
        Log::error("Sequence not started: there is no engine");
        return {};
    }
    return e->startSequence(*this, std::move(s));
}

void Component::stopAllSequences() {
    if (auto* e = Engine::instance()) e->endSequencesOf(*this);
}

} // namespace engine
