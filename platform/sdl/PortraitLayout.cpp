/*
 * Fits the canvas into a window: 1080 by 960 gives scale 1 and origin (270, 0).
 */
#include "platform/sdl/PortraitLayout.h"

#include <algorithm>

namespace platform {

PortraitLayout PortraitLayout::fit(float windowWidth, float windowHeight) {
    PortraitLayout l;
    // Scale 1 keeps toLogical() from dividing by zero.
    if (windowWidth <= 0 || windowHeight <= 0) return l;
    l.scale = std::min(windowWidth / kWidth, windowHeight / kHeight);
    l.origin = {(windowWidth - kWidth * l.scale) / 2, (windowHeight - kHeight * l.scale) / 2};
    return l;
}

} // namespace platform
