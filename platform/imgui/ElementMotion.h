#pragma once
// How long each element has been on show and which animation clip it plays: the pages' and
// popups' fades, the cards' entrances and the looks of the clips (Tween).
#include <cstdint>
#include <map>
#include <string>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "platform/imgui/Tween.h"

namespace platform {

class ElementMotion {
  public:
    // At the start of a frame of `dt` seconds.
    void beginFrame(float dt);
    // A page or popup fades in over its first moments on show: its opacity now (0..1).
    float fadeIn(const engine::GameObject& o);
    // Counts one more frame on show for the element.
    void count(const engine::GameObject& o);
    // Seconds the element has been on show without a break (0 when not shown).
    float ageOf(const engine::GameObject& o) const;
    // How its animation clip moves its look now.
    Look lookOf(const engine::GameObject& o);
    // Once every element is placed: what went away starts again when it comes back.
    void forgetUnseen();
    double time() const { return time_; }

  private:
    struct Playing {
        std::size_t seen = 0;
        std::string clip;
        double since = 0;
        std::uint64_t frame = 0;
    };
    float dt_ = 0;
    double time_ = 0;
    std::uint64_t frame_ = 0;
    std::map<const engine::GameObject*, std::pair<float, std::uint64_t>> age_;      // seconds shown
    std::map<const engine::GameObject*, std::pair<float, std::uint64_t>> shownFor_; // age, frame
    std::map<const engine::Animation*, Playing> tweens_;
};

} // namespace platform
