#include "platform/imgui/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace platform {

void FrameStats::frame(double seconds, bool busy) {
    // Until the first page is drawn the frames belong to the start-up (fonts, shaders); so
    // does the next duration measured, which is the drawing of that page.
    if (firstPage_ < 0 || !steady_) {
        ++startupFrames_;
        steady_ = firstPage_ >= 0;
        return;
    }
    for (Span* s : {&all_, busy ? &busy_ : nullptr}) {
        if (!s) continue;
        ++s->frames;
        s->seconds += seconds;
        s->longest = std::max(s->longest, seconds);
    }
}

void FrameStats::firstPageDrawn(double secondsSinceLaunch) {
    if (firstPage_ < 0) firstPage_ = secondsSinceLaunch;
}

std::string FrameStats::report() const {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "startup_frames %ld\nframes %ld\nfps %.1f\nlongest_frame_ms %.2f\n"
                  "busy_frames %ld\nbusy_fps %.1f\nbusy_longest_frame_ms %.2f\n"
                  "first_page_ms %.1f\n",
                  startupFrames_, all_.frames, all_.fps(), all_.longest * 1000, busy_.frames,
                  busy_.fps(), busy_.longest * 1000, firstPage_ * 1000);
    return buf;
}

} // namespace platform
