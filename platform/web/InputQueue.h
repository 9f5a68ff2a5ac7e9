#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace platform {

// The web build's Dear ImGui reads the keyboard once a frame, as the keys that are down when
// the frame starts. Keys that arrive together before one frame (a quick tap, a slow frame,
// Ctrl+A typed in a burst) would blur: a key pressed and released would never count, and a
// modifier released with its key would be up when the key is seen. Each frame takes at most
// one new press or typed text, with what was held at that moment; what came after it waits
// for the next frame, in order.
class InputQueue {
  public:
    enum class Kind { Press, Release, Text };

    void add(Kind kind, std::function<void()> apply) {
        if (tookPress_ || !waiting_.empty()) {
            waiting_.emplace_back(kind, std::move(apply));
            return;
        }
        apply();
        tookPress_ = kind != Kind::Release;
    }

    // After a frame: what waited goes on, up to and including the next press or text.
    void endFrame() {
        tookPress_ = false;
        while (!waiting_.empty()) {
            auto [kind, apply] = std::move(waiting_.front());
            waiting_.pop_front();
            apply();
            if (kind != Kind::Release) {
                tookPress_ = true;
                return;
            }
        }
    }

    bool empty() const { return waiting_.empty(); }

  private:
    bool tookPress_ = false;
    std::deque<std::pair<Kind, std::function<void()>>> waiting_;
};

} // namespace platform
