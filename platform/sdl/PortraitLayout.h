#pragma once

namespace platform {

struct Point {
    float x = 0, y = 0;
};

// The game is laid out on a portrait canvas of fixed logical size (a phone held upright) and
// scaled uniformly to fit the window, centred with bars on the longer side.
struct PortraitLayout {
    static constexpr float kWidth = 540.f;
    static constexpr float kHeight = 960.f;

    float scale = 1.f; // window pixels per logical unit
    Point origin;      // window position of the canvas's top-left corner

    static PortraitLayout fit(float windowWidth, float windowHeight);

    Point toWindow(Point logical) const {
        return {origin.x + logical.x * scale, origin.y + logical.y * scale};
    }
    Point toLogical(Point window) const {
        return {(window.x - origin.x) / scale, (window.y - origin.y) / scale};
    }
};

} // namespace platform
