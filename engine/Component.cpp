#include "engine/Component.h"

#include "engine/Engine.h"

namespace engine {

Component::~Component() = default;

bool Component::isActiveAndEnabled() const {
    return owner_ && enabled_ && !destroyed_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (on == enabled_ || destroyed_) return;
    enabled_ = on;
    if (!owner_ || !owner_->activeInHierarchy()) return;
    auto* e = Engine::instance();
    if (e && e->building()) return;
    if (on && awoken_ && !enableCalled_) {
        enableCalled_ = true;
        guarded("onEnable", [&] { onEnable(); });
    } else if (!on && enableCalled_) {
        enableCalled_ = false;
        guarded("onDisable", [&] { onDisable(); });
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
