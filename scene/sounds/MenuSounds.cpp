#include "scene/sounds/MenuSounds.h"

namespace sounds {

Samples newSoundChime() {
    // One soft struck note with a quieter fifth above it.
    Samples s = bell(880.0f, 1.0f, {1.0f, 1.5f, 2.0f}, 0.3f);
    finish(s, 0.5f);
    return s;
}

Samples emptySound() {
    return Samples(static_cast<size_t>(samplesFor(0.25f)), 0.0f);
}

} // namespace sounds
