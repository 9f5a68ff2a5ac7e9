#pragma once
#include <string>

namespace platform {

// How an element looks while one of its animation clips plays: an offset (logical units,
// y down), a scale about its centre and an opacity. Looks only: where an element takes clicks
// never moves.
struct Look {
    float dx = 0, dy = 0;
    float scale = 1;
    float alpha = 1;
    bool operator==(const Look&) const = default;
};

struct Tween {
    // The look of clip `clip` `t` seconds after it began. Known clips: the entrances
    // ("enterRightArrowAnimation", "MoveLeftMicrophone", "MoveLeftPlay", "GrowAnimation"),
    // the exits ("ShrinkButton", "LeaveUpAnim", "LeaveDown", "leaveAnimation"), which hold
    // their end look until the element is hidden or `kHold` seconds pass, and the accents
    // ("RattleShrink", "AnimateSound"); any other name is a short press pulse.
    static Look at(const std::string& clip, float t);
    // Seconds after which the clip's look is back to rest (exits: back after the hold).
    static float duration(const std::string& clip);
    static constexpr float kHold = 1.5f;
};

} // namespace platform
