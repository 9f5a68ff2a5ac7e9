/*
 * Moves keyframed clips forward on the object that carries the player, and runs the timer of
 * particle effects. play() restarts the clock and records the object's position; update() then
 * adds the frame's delta time, samples the clip's key tracks and writes scale, position and
 * opacity back to the object. Position keys are offsets from the recorded position, so the motion
 * does not pile up from frame to frame. Without an engine instance time stands still.
 */
#include "engine/ui/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {

const AnimationClip* Animation::find(const std::string& name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool Animation::hasClip(const std::string& name) const {
    return find(name) != nullptr;
}

int Animation::timesPlayed(const std::string& name) const {
    return int(std::count(history_.begin(), history_.end(), name));
}

bool Animation::parked() const {
    const Vec3& p = gameObject().position;
    return home && (std::abs(p.x) >= kParkedAt || std::abs(p.y) >= kParkedAt);
}

bool parkedInHierarchy(const GameObject& o) {
    for (const GameObject* q = &o; q; q = q->parent())
        if (const auto* a = q->getComponent<Animation>(); a && a->parked()) return true;
    return false;
}

bool Animation::play(const std::string& name) {
    history_.push_back(name);
    // This must come before basePosition_ is recorded, or the offsets would be applied to the
    // parked position. It also runs when the clip turns out to be missing.
    if (parked()) gameObject().position = *home;
    if (!find(name)) {
        Log::warning("The animation state " + name +
                     " could not be played because it couldn't be found");
        return false;
    }
    current_ = name;
    elapsed_ = 0;
    basePosition_ = gameObject().position;
    return true;
}

namespace {
// Interpolates linearly between the two keys around t and holds the first or last value outside
// them. Keys must be non-empty and in ascending time. With value 0 at time 0 and 10 at 0.2, t =
// 0.05 gives u = 0.25 and a result of 2.5.
Vec3 sample(const std::vector<AnimationClip::Key>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const auto& a = keys[i - 1];
            const auto& b = keys[i];
            float span = b.time - a.time;
            float u = span > 0 ? (t - a.time) / span : 1.f;
            return {a.value.x + (b.value.x - a.value.x) * u,
                    a.value.y + (b.value.y - a.value.y) * u,
                    a.value.z + (b.value.z - a.value.z) * u};
        }
    }
    return keys.back().value;
}

float sample(const std::vector<AnimationClip::FloatKey>& keys, float t) {
    std::vector<AnimationClip::Key> asVec;
    for (auto& k : keys)
        asVec.push_back({k.time, {k.value, 0, 0}});
    return sample(asVec, t).x;
}
} // namespace

void Animation::update() {
    if (current_.empty()) return;
    const AnimationClip* c = find(current_);
    if (!c) {
        current_.clear();
        return;
    }
    elapsed_ += Engine::instance() ? Engine::instance()->deltaTime() : 0.f;
    // A frame that overshoots still lands on the end pose: 0.32 s into a 0.3 s clip samples at
    // 0.3. The clip name is cleared only after that pose is written.
    float t = std::min(elapsed_, c->length);
    if (!c->scaleKeys.empty()) gameObject().scale = sample(c->scaleKeys, t);
    if (!c->positionKeys.empty()) {
        Vec3 off = sample(c->positionKeys, t);
        gameObject().position = {basePosition_.x + off.x, basePosition_.y + off.y,
                                 basePosition_.z + off.z};
    }
    if (!c->opacityKeys.empty()) gameObject().opacity = sample(c->opacityKeys, t);
    if (elapsed_ >= c->length) current_.clear();
}

void ParticleSystem::play() {
    playing_ = true;
    elapsed_ = 0;
    ++plays_;
}

void ParticleSystem::update() {
    if (!playing_) return;
    elapsed_ += Engine::instance() ? Engine::instance()->deltaTime() : 0.f;
    if (!loop && elapsed_ >= duration) playing_ = false;
}

} // namespace engine
