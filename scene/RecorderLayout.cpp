#include "scene/RecorderLayout.h"

namespace menuscene {

namespace {
// Idle and active colours of the record button's background and logo, then of the play
// button's.
const std::vector<engine::Color> kSlotColors = {
    {0.95f, 0.35f, 0.3f, 1}, {1, 1, 1, 1}, {0.3f, 0.8f, 0.4f, 1}, {1, 1, 1, 1}};

// A round button with a logo on it; returns the button's background and the logo.
std::pair<engine::Image*, engine::Image*> slotButton(engine::GameObject& parent,
                                                     const std::string& name,
                                                     const std::string& operation,
                                                     const std::string& caption, layout::Box box) {
    auto& b = layout::button(parent, name, operation, caption, box);
    auto* background = b.gameObject().getComponent<engine::Image>();
    // The logo is a small state light in the button's corner, clear of its caption.
    auto& logo = layout::object(&b.gameObject(), "Logo", {box.w - 14, 4, 10, 10});
    auto& logoImage = logo.addComponent<engine::Image>();
    b.gameObject().addComponent<engine::Animation>();
    return {background, &logoImage};
}
} // namespace

AudioRecorder& buildRecorder(engine::GameObject& parent, const std::string& name, layout::Box box,
                             const std::string& recordOp, const std::string& playOp) {
    auto& slot = layout::object(&parent, name, box);
    auto& source = slot.addComponent<engine::AudioSource>();
    auto& rec = slot.addComponent<AudioRecorder>();
    rec.audioSource = &source;
    rec.colorList = kSlotColors;
    const bool both = !recordOp.empty();
    const float w = both ? box.w / 2 - 5 : box.w;
    if (both) {
        auto [bg, logo] = slotButton(slot, "Record", recordOp, "Record", {0, 0, w, box.h});
        rec.micBackground = bg;
        rec.micLogo = logo;
        rec.recordButtonAnimator = bg->gameObject().getComponent<engine::Animation>();
    }
    auto [bg, logo] = slotButton(slot, "Play", playOp, "Play", {both ? w + 10 : 0, 0, w, box.h});
    rec.greenBackground = bg;
    rec.greenLogo = logo;
    rec.playButtonAnimator = bg->gameObject().getComponent<engine::Animation>();
    rec.buttonAnimator = &slot.addComponent<engine::Animation>();
    return rec;
}

} // namespace menuscene
