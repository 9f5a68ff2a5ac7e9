/*
 * Turns a window's size into a canvas of logical units, and moves elements designed for one parent
 * length to another. fit() picks the scale first, then the canvas size, then centres it inside the
 * safe insets; overflow() reads that result to tell how far there is to scroll. adapt() is
 * independent of both and treats one axis at a time.
 */
#include "platform/imgui/PortraitLayout.h"

#include <algorithm>
#include <cmath>

namespace platform {

PortraitLayout PortraitLayout::fit(float windowWidth, float windowHeight, float pixelRatio,
                                   Insets safe) {
    PortraitLayout l;
    if (pixelRatio <= 0) pixelRatio = 1;
    const float w = windowWidth - safe.left - safe.right;
    const float h = windowHeight - safe.top - safe.bottom;
    l.visibleBottom = windowHeight;
    if (w <= 0 || h <= 0) return l;
    l.safe = safe;
    l.pixelRatio = pixelRatio;
    l.visibleTop = safe.top;
    l.visibleBottom = safe.top + h;
    // In CSS pixels per unit: the whole design where it fits at kLeastScale or more, else
    // kLeastScale with a canvas of the screen's own shape.
    const float cssW = w / pixelRatio, cssH = h / pixelRatio;
    float unit = std::min(cssW / kWidth, cssH / kShortest);
    // A phone of 360 x 640 CSS pixels gives min(0.667, 0.750) = 0.667, below the least, so unit
    // becomes min(0.75, 360 / 480) = 0.75 and the canvas 480 x 853.3 units.
    if (unit < kLeastScale) unit = std::min(kLeastScale, cssW / kNarrowest);
    l.width = std::clamp(cssW / unit, kNarrowest, kWidth);
    l.height = std::clamp(cssH / unit, kShortest, kTallest);
    l.scale = unit * pixelRatio;
    const float shownH = l.height * l.scale;
    l.origin = {safe.left + (w - l.width * l.scale) / 2,
                safe.top + std::max(0.f, (h - shownH) / 2)};
    return l;
}

float PortraitLayout::overflow() const {
    return std::max(0.f, origin.y + height * scale - visibleBottom);
}

Span adapt(Span s, float designed, float actual) {
    if (designed <= 0 || std::abs(actual - designed) < 0.01f) return s;
    const float f = actual / designed;
    const float end = s.at + s.length;
    const bool inside = s.at >= -0.5f && end <= designed + 0.5f;
    Span out;
    out.length = s.length <= kKeep ? s.length : std::max(kKeep, s.length * f);
    if (inside && s.at <= 0.5f && end >= designed - 0.5f) return {0, actual}; // it fills the parent
    if (inside && s.at <= 0.5f)
        out.at = 0; // on the start edge
    else if (inside && end >= designed - 0.5f)
        out.at = actual - out.length; // on the far edge
    else
        out.at = (s.at + s.length / 2) * f - out.length / 2;
    // std::clamp needs an upper bound no lower than its lower one, so a box longer than the parent
    // is left unclamped.
    if (inside && out.length <= actual) out.at = std::clamp(out.at, 0.f, actual - out.length);
    return out;
}

} // namespace platform
