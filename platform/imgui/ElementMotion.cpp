/*
 * Keeps clocks per element, keyed by its address, from which fades and clip looks are worked out.
 * beginFrame advances the shared time and frame number; fadeIn, count and lookOf stamp their entry
 * with that number. forgetUnseen has to run after them in the frame, as it erases every entry
 * whose stamp is not the current one.
 */
#include "platform/imgui/ElementMotion.h"

#include <algorithm>

#include "scene/Style.h"

namespace platform {

using engine::GameObject;

void ElementMotion::beginFrame(float dt) {
    dt_ = dt;
    time_ += dt;
    ++frame_;
}

float ElementMotion::fadeIn(const GameObject& o) {
    auto& [age, seen] = shownFor_[&o];
    age += dt_;
    seen = frame_;
    return std::clamp(age / style::kMotion.pageFade, 0.f, 1.f);
}

void ElementMotion::count(const GameObject& o) {
    auto& [age, seen] = age_[&o];
    // The stamp makes a second call in the same frame add nothing. fadeIn has no such test, so it
    // must be called once per element and frame.
    if (seen != frame_) age += dt_;
    seen = frame_;
}

float ElementMotion::ageOf(const GameObject& o) const {
    auto it = age_.find(&o);
    return it == age_.end() ? 0.f : it->second.first;
}

Look ElementMotion::lookOf(const GameObject& o) {
    const auto* anim = o.getComponent<engine::Animation>();
    if (!anim) return {};
    Playing& p = tweens_[anim];
    p.frame = frame_;
    const auto& history = anim->played();
    if (history.size() < p.seen) p.seen = 0; // the history was cleared
    // Only the newest clip counts: of two played since the last look, the earlier is skipped.
    if (history.size() > p.seen) {
        p.clip = history.back();
        p.since = time_;
        p.seen = history.size();
    }
    if (p.clip.empty()) return {};
    const float t = static_cast<float>(time_ - p.since);
    if (t >= Tween::duration(p.clip)) {
        p.clip.clear();
        return {};
    }
    return Tween::at(p.clip, t);
}

void ElementMotion::forgetUnseen() {
    // Pages that went away start their fade again when they come back.
    std::erase_if(shownFor_, [&](const auto& e) { return e.second.second != frame_; });
    std::erase_if(tweens_, [&](const auto& e) { return e.second.frame != frame_; });
    std::erase_if(age_, [&](const auto& e) { return e.second.second != frame_; });
}

} // namespace platform
