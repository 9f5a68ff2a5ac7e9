/*
 * Works out how an element looks at a given moment of an animation clip. The clip's name becomes a
 * Kind, which sets both the duration and the formula for offset, scale and opacity. Nothing is
 * stored between calls: the caller passes the seconds since the start, and outside the clip's
 * duration the look is at rest.
 */
#include "platform/imgui/Tween.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr float kMove = 0.3f; // seconds of an entrance or exit

float easeOut(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return 1 - (1 - u) * (1 - u) * (1 - u);
}

enum class Kind {
    EnterRight,
    EnterFromRight,
    Grow,
    Shrink,
    LeaveUp,
    LeaveDown,
    LeaveRight,
    LeaveLeft,
    Rattle,
    Pulse,
    Press
};

// Names must match exactly, case included; any other name plays as a press.
Kind kindOf(const std::string& clip) {
    if (clip == "enterRightArrowAnimation") return Kind::EnterRight;
    if (clip == "MoveLeftMicrophone" || clip == "MoveLeftPlay") return Kind::EnterFromRight;
    if (clip == "GrowAnimation") return Kind::Grow;
    if (clip == "ShrinkButton") return Kind::Shrink;
    if (clip == "LeaveUpAnim") return Kind::LeaveUp;
    if (clip == "LeaveDown") return Kind::LeaveDown;
    if (clip == "leaveAnimation") return Kind::LeaveRight;
    if (clip == "PanelLeave") return Kind::LeaveLeft;
    if (clip == "RattleShrink") return Kind::Rattle;
    if (clip == "AnimateSound") return Kind::Pulse;
    return Kind::Press;
}

// A new exit kind has to be listed here, or it loses its hold and the element jumps back to rest
// after 0.3 s.
bool isExit(Kind k) {
    return k == Kind::Shrink || k == Kind::LeaveUp || k == Kind::LeaveDown ||
           k == Kind::LeaveRight || k == Kind::LeaveLeft;
}

} // namespace

float Tween::duration(const std::string& clip) {
    const Kind k = kindOf(clip);
    // 0.3 s of movement and 1.5 s of hold make 1.8 s.
    if (isExit(k)) return kMove + kHold;
    // The accents' lengths are repeated as divisors in at(); change both together, or the clip
    // ends with a jump.
    if (k == Kind::Pulse) return 0.6f;
    if (k == Kind::Rattle) return 0.4f;
    if (k == Kind::Press) return 0.2f;
    return kMove;
}

Look Tween::at(const std::string& clip, float t) {
    Look l;
    if (t < 0 || t >= duration(clip)) return l;
    const Kind k = kindOf(clip);
    // The easing reaches 1 at kMove and stays there, which is what holds an exit's end look.
    // LeaveUp at 0.15 s has u = 0.875: 262.5 units up, opacity 0.125.
    const float u = easeOut(t / kMove);
    switch (k) {
    case Kind::EnterRight:
        l.dx = 120 * (1 - u);
        l.alpha = u;
        break;
    case Kind::EnterFromRight:
        l.dx = 60 * (1 - u);
        break;
    case Kind::Grow:
        l.scale = u;
        break;
    case Kind::Shrink:
        l.scale = 1 - u;
        break;
    case Kind::LeaveUp:
        l.dy = -300 * u;
        l.alpha = 1 - u;
        break;
    case Kind::LeaveDown:
        l.dy = 300 * u;
        l.alpha = 1 - u;
        break;
    case Kind::LeaveRight:
        l.dx = 400 * u;
        l.alpha = 1 - u;
        break;
    case Kind::LeaveLeft:
        l.dx = -500 * u;
        l.alpha = 1 - u;
        break;
    case Kind::Rattle:
        // A fast shake of at most 8%, about two and a half swings, fading to nothing at 0.4 s.
        l.scale = 1 + 0.08f * std::sin(t * 40) * (1 - t / 0.4f);
        break;
    case Kind::Pulse:
        // One full wave, larger first and then smaller, fading out: 1.09 at 0.15 s.
        l.scale = 1 + 0.12f * std::sin(t / 0.6f * 3.14159f * 2) * (1 - t / 0.6f);
        break;
    case Kind::Press:
        // Half a wave: shrinks to 0.92 at 0.1 s and is back to full size at 0.2 s.
        l.scale = 1 - 0.08f * std::sin(t / 0.2f * 3.14159f);
        break;
    }
    return l;
}

} // namespace platform
