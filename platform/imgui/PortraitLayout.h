#pragma once

namespace platform {

struct Point {
    float x = 0, y = 0;
};

// The window's edges that the game keeps clear (a phone's notch, rounded corners, home bar),
// in window pixels.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The game is designed on a portrait canvas of 540 x 960 logical units (a phone held
// upright). A window of another shape or size gets a canvas of its own shape rather than a
// shrunk copy: a unit never drops below kLeastScale CSS pixels on a phone 360 wide or wider,
// so that what is 64 units stays a finger's 48 pixels; a narrower screen takes a canvas down
// to kNarrowest units wide, a longer one a taller canvas, and the screens adapt to it
// (adapt()). A screen too short for the kShortest units (a phone on its side) shows the full
// portrait column centred and scrolls it.
struct PortraitLayout {
    static constexpr float kWidth = 540.f; // the design's canvas
    static constexpr float kHeight = 960.f;
    static constexpr float kNarrowest = 480.f;
    static constexpr float kShortest = 853.f;
    static constexpr float kTallest = 1300.f;
    static constexpr float kLeastScale = 0.75f; // CSS pixels per unit

    float scale = 1.f;                          // window pixels per logical unit
    Point origin;                               // window position of the canvas's top-left corner
    float width = kWidth, height = kHeight;     // the canvas in logical units
    float visibleTop = 0, visibleBottom = 1e9f; // the window rows the canvas may show
    Insets safe;
    float pixelRatio = 1; // window pixels per CSS pixel

    // `pixelRatio`: window pixels per CSS pixel (a phone's density; 1 on the desktop).
    static PortraitLayout fit(float windowWidth, float windowHeight, float pixelRatio = 1,
                              Insets safe = {});

    // How far the canvas reaches past the bottom of what the window shows (0: it all shows).
    float overflow() const;

    Point toWindow(Point logical) const {
        return {origin.x + logical.x * scale, origin.y + logical.y * scale};
    }
    Point toLogical(Point window) const {
        return {(window.x - origin.x) / scale, (window.y - origin.y) / scale};
    }
};

// One axis of an element's box: where it starts and how long it is.
struct Span {
    float at = 0, length = 0;
};

// Where an element designed at `s` in a parent `designed` long goes when the parent is
// `actual` long: its middle moves with the parent's length, an edge it touches stays touched,
// and it keeps its length up to kKeep units (a button stays a finger's size) while a longer
// one (a list, a card, a wide button) stretches or shrinks with the parent.
Span adapt(Span s, float designed, float actual);
inline constexpr float kKeep = 120.f;

} // namespace platform
