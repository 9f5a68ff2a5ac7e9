#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/Animation.h"

struct ImDrawList;

namespace platform {

// The particle effects of the scene drawn as a confetti burst: pieces shoot up from the effect's
// spot, spread, tumble and fall under gravity, fading out over the effect's duration.
class Confetti {
  public:
    struct Piece {
        float x, y;     // logical units from the burst's origin, y down
        float angle;    // radians
        float size;     // logical units
        uint32_t color; // ImGui packed colour
        float alpha;    // 0..1
    };
    // The pieces of a burst of `count` pieces `elapsed` seconds after it began; the same seed
    // always gives the same burst.
    static std::vector<Piece> piecesAt(uint32_t seed, int count, float elapsed, float duration,
                                       const engine::Color& tint);

    // Draws every playing effect; origin and scale map logical units to window pixels.
    void draw(ImDrawList& list, const engine::ParticleSystem& effect, float originX, float originY,
              float scale);
};

} // namespace platform
