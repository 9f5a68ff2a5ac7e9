#include "tools/PrepareSamples.h"

void prepareSamples(SoundData& /*sound*/, bool trim) {
    if (!trim) return;
    // Silence trimming joins here once the recorder's trimming exists; until then a sound
    // is scored as read either way.
}
