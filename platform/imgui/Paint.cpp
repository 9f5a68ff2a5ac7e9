/*
 * Appends shapes and text to an ImGui draw list and keeps no state between calls. Text is first
 * broken into lines by wrapLines; fittingSize repeats that at shrinking sizes until the block
 * fits, and text draws at the size it is given. Both use the same wrap width rule and line height,
 * so a size that fitted when measured also fits when drawn. The returned Ink tells the caller
 * where the letters landed, and a px of 0 in it means that no place is reported.
 */
#include "platform/imgui/Paint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace paint {

namespace {
constexpr float kPi = 3.14159265f;
}

// The given alpha multiplies the colour's own, so a fading element keeps the relative transparency
// of its parts; ImGui's global style alpha applies on top.
ImU32 col(const engine::Color& c, float alpha) {
    return ImGui::GetColorU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a * alpha, 0.f, 1.f)));
}

engine::Color mix(const engine::Color& a, const engine::Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

engine::Color shaded(const engine::Color& c, float amount) {
    // White and black carry the colour's own alpha here, so shading leaves the opacity as it was:
    // grey 0.5 becomes 0.6 at amount 0.2 and 0.4 at -0.2.
    return amount > 0 ? mix(c, {1, 1, 1, c.a}, amount) : mix(c, {0, 0, 0, c.a}, -amount);
}

void raised(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 fill, float radius, float s, float alpha) {
    const auto& sh = style::kShadow;
    const engine::Color shade = style::kPalette.shadow;
    // A few widening layers make the soft edge.
    for (int i = 3; i >= 1; --i) {
        // The widest layer comes first and is the faintest: 0.15, 0.225 and 0.45 of the alpha for
        // i = 3, 2, 1. The layers overlap, so the shade is darkest close to the box, which must be
        // filled last to cover its middle.
        const float grow = sh.blur * s * static_cast<float>(i) / 3;
        dl.AddRectFilled(ImVec2(a.x - grow / 2, a.y + sh.dy * s - grow / 3),
                         ImVec2(b.x + grow / 2, b.y + sh.dy * s + grow / 2),
                         col(shade, alpha * 0.45f / static_cast<float>(i)), radius + grow);
    }
    dl.AddRectFilled(a, b, fill, radius);
}

void focusRing(ImDrawList& dl, ImVec2 a, ImVec2 b, float radius, float s, float alpha) {
    // Strokes are centred on their path, so the white one covers 4 to 8 units outside the box and
    // the coloured one 2 to 6. The coloured one is drawn second and leaves a white rim from 6 to
    // 8, which keeps the ring visible on dark and light backgrounds.
    const float gap = 4 * s, w = 4 * s;
    const ImVec2 ra(a.x - gap, a.y - gap), rb(b.x + gap, b.y + gap);
    dl.AddRect(ImVec2(ra.x - w / 2, ra.y - w / 2), ImVec2(rb.x + w / 2, rb.y + w / 2),
               col({1, 1, 1, 1}, alpha), radius + gap + w, 0, w);
    dl.AddRect(ra, rb, col(style::kPalette.focus, alpha), radius + gap, 0, w);
}

// The code point must not exceed 0xFFFF, as three bytes carry 16 bits. U+00E9 gives C3 A9.
std::string utf8(unsigned c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

float textWidth(ImFont* font, float px, const std::string& t) {
    return font->CalcTextSizeA(px, FLT_MAX, 0, t.c_str()).x;
}

namespace {
using Lines = std::vector<std::pair<const char*, const char*>>;

// The text broken into lines of at most `width` at `px`.
Lines wrapLines(ImFont* font, float px, float width, const std::string& t) {
    // ImGui's wrapping takes a scale relative to the font's native size, not a pixel size. The
    // lines returned point into t, so the string must outlive them.
    const float k = px / font->FontSize;
    Lines lines;
    const char* s = t.c_str();
    const char* end = s + t.size();
    while (s < end) {
        const char* nl = static_cast<const char*>(memchr(s, '\n', end - s));
        const char* lineEnd = nl ? nl : end;
        const char* wrap = font->CalcWordWrapPositionA(k, s, lineEnd, width);
        // At a blank line the wrap position equals s; stepping one byte on keeps the loop from
        // running for ever.
        if (wrap == s) wrap = s + 1;
        lines.emplace_back(s, wrap);
        s = wrap;
        // Drops the spaces at a break but at most one newline, so "a\n\nb" keeps its blank line
        // between a and b.
        while (s < end && (*s == ' ' || *s == '\n')) {
            const bool newline = *s == '\n';
            ++s;
            if (newline) break;
        }
    }
    return lines;
}

constexpr float kLineHeight = 1.15f;
} // namespace

float fittingSize(ImFont* font, float px, ImVec2 a, ImVec2 b, const std::string& t, float least) {
    // The outer min matters when `least` exceeds px: the text then stays at px instead of growing.
    const float height = b.y - a.y, floor = std::min(px, std::max(px * 0.55f, least));
    for (float size = px;; size *= 0.92f) {
        const float width = std::max(b.x - a.x, size);
        const auto lines = wrapLines(font, size, width, t);
        // Stops at the first size that fits, or when the next step would pass the floor, so the
        // result may still be too tall. From px 40 with no least the floor is 22 and the last size
        // tried is about 22.3.
        if (size * 0.92f < floor || size * kLineHeight * lines.size() <= height) return size;
    }
}

Ink text(ImDrawList& dl, ImFont* font, float px, ImVec2 a, ImVec2 b, const std::string& t,
         ImU32 colour, engine::TextAlign align) {
    if (t.empty() || px < 2) return {};
    const float width = std::max(b.x - a.x, px);
    const Lines lines = wrapLines(font, px, width, t);
    const float lineH = px * kLineHeight;
    // A block taller than its box starts at the top edge and runs out below, so its first line
    // stays in place.
    float y = a.y + std::max(0.f, ((b.y - a.y) - lineH * lines.size()) / 2);
    // The box starts inside out, so the first line drawn sets both horizontal edges.
    Ink ink{ImVec2(FLT_MAX, y), ImVec2(-FLT_MAX, y), px};
    for (auto [from, to] : lines) {
        const float w = font->CalcTextSizeA(px, FLT_MAX, 0, from, to).x;
        float x = a.x;
        if (align == engine::TextAlign::Center)
            x += ((b.x - a.x) - w) / 2;
        else if (align == engine::TextAlign::Right)
            x += (b.x - a.x) - w;
        dl.AddText(font, px, ImVec2(x, y), colour, from, to);
        ink.a.x = std::min(ink.a.x, x);
        ink.b.x = std::max(ink.b.x, x + w);
        y += lineH;
    }
    ink.b.y = y - (lineH - px); // the last line's letters, not its spacing
    return ink;
}

Ink iconAndCaption(ImDrawList& dl, ImFont* font, float px, ImVec2 a, ImVec2 b, style::Icon icon,
                   const std::string& caption, ImU32 colour, float least) {
    if (icon == style::Icon::None)
        return text(dl, font, fittingSize(font, px, a, b, caption, least), a, b, caption, colour,
                    engine::TextAlign::Center);
    const std::string glyph = utf8(static_cast<unsigned>(icon));
    const float iconW = textWidth(font, px, glyph);
    const float gap = caption.empty() ? 0 : px * 0.45f;
    // Leaves half a text size free at either end of the box.
    const float room = (b.x - a.x) - px;
    float capW = textWidth(font, px, caption);
    float capPx = px;
    if (iconW + gap + capW > room && capW > 0) { // a long caption gets smaller, not clipped
        // With px 40, room for 242 and a caption 400 wide, the exact fit is 24.2, but the floor of
        // 0.7 px holds it at 28. A caption at its floor can therefore be wider than the room. The
        // icon keeps its full size.
        capPx = std::min(px, std::max({px * 0.7f, least, px * (room - iconW - gap) / capW}));
        capW = textWidth(font, capPx, caption);
    }
    const float total = iconW + gap + capW;
    const float x = a.x + ((b.x - a.x) - total) / 2;
    const float cy = (a.y + b.y) / 2;
    dl.AddText(font, px, ImVec2(x, cy - px * 0.55f), colour, glyph.c_str());
    // The Ink covers the caption alone, so an icon without one reports no place.
    if (caption.empty()) return {};
    const ImVec2 at(x + iconW + gap, cy - capPx * 0.58f);
    dl.AddText(font, capPx, at, colour, caption.c_str());
    return {at, ImVec2(at.x + capW, at.y + capPx), capPx};
}

void ring(ImDrawList& dl, ImVec2 c, float radius, float fraction, ImU32 colour, float thickness) {
    fraction = std::clamp(fraction, 0.f, 1.f);
    if (fraction <= 0) return;
    // Angles grow clockwise because y points down, and -pi/2 is the top.
    const float start = -kPi / 2;
    dl.PathArcTo(c, radius, start, start + fraction * 2 * kPi,
                 std::max(12, static_cast<int>(64 * fraction)));
    dl.PathStroke(colour, 0, thickness);
}

void spinner(ImDrawList& dl, ImVec2 c, float radius, double time, float alpha) {
    const int dots = 8;
    const double turn = time / style::kMotion.spinTurn;
    const float lead = static_cast<float>(turn - std::floor(turn)) * dots;
    for (int i = 0; i < dots; ++i) {
        const float angle = 2 * kPi * static_cast<float>(i) / dots - kPi / 2;
        // How far the dot trails the leading position, wrapped into 0..8. With the lead at 2.5,
        // dot 2 trails by 0.5 and is nearly at full strength, while dot 3 trails by 7.5 and is the
        // faintest.
        float behind = lead - static_cast<float>(i);
        if (behind < 0) behind += dots;
        const float fade = 1 - behind / dots;
        dl.AddCircleFilled(ImVec2(c.x + std::cos(angle) * radius, c.y + std::sin(angle) * radius),
                           radius * (0.12f + 0.1f * fade),
                           col(style::kPalette.header, alpha * (0.25f + 0.75f * fade)));
    }
}

void levelBars(ImDrawList& dl, ImVec2 c, float height, double time, float s, float alpha) {
    const float w = 14 * s, gap = 10 * s;
    for (int i = 0; i < 7; ++i) {
        const float phase = static_cast<float>(time * 3 + i * 0.9);
        const float h = height * (0.35f + 0.65f * (0.5f + 0.5f * std::sin(phase)));
        // Subtracting 3 puts the middle bar on the centre.
        const float x = c.x + (static_cast<float>(i) - 3) * (w + gap) - w / 2;
        dl.AddRectFilled(ImVec2(x, c.y - h / 2), ImVec2(x + w, c.y + h / 2),
                         col(style::playerColour(i), alpha), w / 2);
    }
}

} // namespace paint
