/*
 * Draws confetti over the canvas from two sources: a fixed show of bursts timed by the age of a
 * celebrating item, and the particle systems of the scene. Both get their pieces from Confetti as
 * a function of time, so no piece is stored between frames. Drawing is clipped to the canvas.
 */
#include "platform/imgui/Celebration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

void Celebration::paintBursts(const std::vector<PlacedItem>& items, const ElementMotion& motion,
                              ImDrawList& dl, ImVec2 canvasA, ImVec2 canvasB, float scale) {
    // The first celebrating item that isn't a backdrop sets the clock with its age and fades the
    // pieces with its alpha.
    const auto it = std::find_if(items.begin(), items.end(), [](const PlacedItem& i) {
        return i.styled && i.styled->celebrate && !i.backdrop;
    });
    if (it == items.end()) return;
    dl.PushClipRect(canvasA, canvasB);
    const float t = motion.ageOf(*it->o);
    // Three bursts from the top, a second apart, then it rests.
    for (int burst = 0; burst < 3; ++burst) {
        const float since = t - static_cast<float>(burst);
        // Burst n lives from second n to n + 3.5. At t = 3 all three are in the air, aged 3, 2 and
        // 1 seconds; after 5.5 seconds nothing is drawn.
        if (since < 0 || since > 3.5f) continue;
        const float x =
            canvasA.x + (0.3f + 0.2f * static_cast<float>(burst)) * (canvasB.x - canvasA.x);
        // The seed depends on the burst number alone, so a burst keeps the same pieces from frame
        // to frame and `since` alone moves them.
        for (const auto& piece : Confetti::piecesAt(static_cast<std::uint32_t>(burst) * 7919u + 17u,
                                                    60, since, 3.5f, {1, 1, 1, 1})) {
            const ImVec2 c(x + piece.x * scale, canvasA.y + 200 * scale + piece.y * scale);
            const float h = piece.size * scale / 2;
            // The corners form a diamond that changes size as it turns, which reads as tumbling.
            // With h = 4 it reaches 4 pixels from its centre at angle 0 and 2 pixels at a quarter
            // turn.
            const float ca = std::cos(piece.angle) * h, sa = std::sin(piece.angle) * h;
            dl.AddQuadFilled(ImVec2(c.x - ca, c.y - sa * 0.5f), ImVec2(c.x + sa * 0.5f, c.y - ca),
                             ImVec2(c.x + ca, c.y + sa * 0.5f), ImVec2(c.x - sa * 0.5f, c.y + ca),
                             (piece.color & 0x00FFFFFF) |
                                 (static_cast<ImU32>(piece.alpha * 255 * it->alpha) << 24));
        }
    }
    dl.PopClipRect();
}

void Celebration::paintEffects(const engine::Scene& scene, const std::vector<PlacedItem>& items,
                               ImDrawList& dl, ImVec2 canvasA, ImVec2 canvasB, float scale) {
    for (auto* effect : scene.components<engine::ParticleSystem>()) {
        auto match = std::find_if(items.begin(), items.end(), [&](const PlacedItem& it) {
            return it.o == &effect->gameObject();
        });
        // An effect without a placed item bursts from the middle of the canvas, 60% of the way
        // down.
        const ImVec2 at =
            match != items.end()
                ? ImVec2((match->la.x + match->lb.x) / 2, (match->la.y + match->lb.y) / 2)
                : ImVec2((canvasA.x + canvasB.x) / 2, canvasA.y + (canvasB.y - canvasA.y) * 0.6f);
        dl.PushClipRect(canvasA, canvasB);
        confetti_.draw(dl, *effect, at.x, at.y, scale);
        dl.PopClipRect();
    }
}

} // namespace platform
