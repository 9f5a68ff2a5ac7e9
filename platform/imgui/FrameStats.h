#pragma once
#include <string>

namespace platform {

// Frame timings of a run: frames per second and the longest frame, overall and over the frames
// marked busy (for example while imitations are being scored), plus the time from launch to the
// first drawn main page. Frames before that page (the start-up) are only counted.
class FrameStats {
  public:
    // Called once per frame with the time since the previous one.
    void frame(double seconds, bool busy);
    void firstPageDrawn(double secondsSinceLaunch);

    struct Span {
        long frames = 0;
        double seconds = 0;
        double longest = 0;
        double fps() const { return seconds > 0 ? frames / seconds : 0; }
    };
    const Span& all() const { return all_; }
    const Span& busy() const { return busy_; }
    double firstPageSeconds() const { return firstPage_; }

    // One "key value" line per figure.
    std::string report() const;

  private:
    Span all_, busy_;
    double firstPage_ = -1;
    long startupFrames_ = 0;
    bool steady_ = false;
};

} // namespace platform
