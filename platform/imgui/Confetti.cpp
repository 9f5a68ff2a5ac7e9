/*
 * Computes a confetti burst directly from a seed and the time elapsed, with no simulation carried
 * from frame to frame. piecesAt gives each piece its own random stream and works out where it is
 * now; draw picks the seed for a playing effect and paints the pieces as turned rectangles. The
 * order of the random draws is part of the result: moving one changes the look of a seed.
 */
#include "platform/imgui/Confetti.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Small deterministic generator: each piece draws its numbers from its own stream.
struct Rng {
    // A state of 0 would stay 0 under these shifts. next() keeps the low 24 bits, which a float
    // holds exactly, so the result is at least 0 and below 1.
    uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xFFFFFF) / float(0x1000000);
    }
};

// piecesAt picks from these with a literal 6, so adding or removing a colour means changing that
// number too.
constexpr uint32_t kPalette[] = {IM_COL32(255, 82, 82, 255),  IM_COL32(255, 193, 7, 255),
                                 IM_COL32(76, 175, 80, 255),  IM_COL32(33, 150, 243, 255),
                                 IM_COL32(156, 39, 176, 255), IM_COL32(255, 255, 255, 255)};
constexpr float kGravity = 900.f; // logical units per second squared

} // namespace

std::vector<Confetti::Piece> Confetti::piecesAt(uint32_t seed, int count, float elapsed,
                                                float duration, const engine::Color& tint) {
    std::vector<Piece> pieces;
    if (count <= 0 || elapsed < 0) return pieces;
    // The floor keeps the fade's divisor above zero when the duration is 0.
    const float life = std::max(duration, 0.1f);
    const float fadeStart = life * 0.6f;
    pieces.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Rng r{seed * 2654435761u + static_cast<uint32_t>(i) * 40503u + 1u};
        // The first few numbers are thrown away because streams with close starting states begin
        // alike.
        for (int k = 0; k < 3; ++k)
            r.next();
        // With y pointing down, minus a quarter turn is straight up; the spread is 1.1 radians to
        // either side.
        const float heading = -1.5708f + (r.next() - 0.5f) * 2.2f; // mostly upwards
        const float speed = 350.f + r.next() * 450.f;
        const float spin = (r.next() - 0.5f) * 16.f;
        const float t = elapsed;
        Piece p;
        p.x = std::cos(heading) * speed * t;
        // A piece sent straight up at 600 is 150 units above the origin after one second (-600 +
        // 450) and 600 below it after two (-1200 + 1800).
        p.y = std::sin(heading) * speed * t + 0.5f * kGravity * t * t;
        p.angle = r.next() * 6.283f + spin * t;
        p.size = 6.f + r.next() * 8.f;
        // Every fourth piece takes the effect's own colour.
        if (i % 4 == 0)
            p.color = IM_COL32(int(tint.r * 255), int(tint.g * 255), int(tint.b * 255), 255);
        else
            p.color = kPalette[static_cast<std::size_t>(r.next() * 6) % 6];
        // Opaque for the first 60% of its life, then a straight fade. With a duration of 2 the
        // fade starts at 1.2 seconds and alpha is 0.5 at 1.6.
        p.alpha = t < fadeStart ? 1.f : std::max(0.f, 1.f - (t - fadeStart) / (life - fadeStart));
        pieces.push_back(p);
    }
    return pieces;
}

void Confetti::draw(ImDrawList& list, const engine::ParticleSystem& effect, float originX,
                    float originY, float scale) {
    if (!effect.isPlaying()) return;
    // The address sets apart effects playing together and the play count gives each replay a new
    // burst, while both stay the same during one play, so the pieces don't jump between frames.
    const uint32_t seed = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&effect) >> 4) +
                          static_cast<uint32_t>(effect.timesPlayed()) * 7919u;
    for (const Piece& p :
         piecesAt(seed, effect.count, effect.elapsed(), effect.duration, effect.color)) {
        if (p.alpha <= 0) continue;
        const float cx = originX + p.x * scale, cy = originY + p.y * scale;
        // Half extents: a piece of size 8 is 8 units wide and 4 high before it is turned.
        const float hw = p.size * scale * 0.5f, hh = p.size * scale * 0.25f;
        const float c = std::cos(p.angle), s = std::sin(p.angle);
        ImVec2 quad[4];
        const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (int k = 0; k < 4; ++k)
            quad[k] = ImVec2(cx + corners[k][0] * c - corners[k][1] * s,
                             cy + corners[k][0] * s + corners[k][1] * c);
        const uint32_t alpha = static_cast<uint32_t>(p.alpha * 255) << IM_COL32_A_SHIFT;
        list.AddConvexPolyFilled(quad, 4, (p.color & ~IM_COL32_A_MASK) | alpha);
    }
}

} // namespace platform
