#include "platform/web/InputQueue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Kind = platform::InputQueue::Kind;

// A keyboard as the web build's ImGui sees it: which keys are down and what was typed, read
// once a frame.
struct Keyboard {
    platform::InputQueue queue;
    std::set<std::string> down;
    std::string typed;

    void press(const std::string& key) {
        queue.add(Kind::Press, [this, key] { down.insert(key); });
    }
    void release(const std::string& key) {
        queue.add(Kind::Release, [this, key] { down.erase(key); });
    }
    void text(const std::string& t) {
        queue.add(Kind::Text, [this, t] { typed += t; });
    }
    // What a frame sees, then the frame ends.
    std::string frame() {
        std::string seen;
        for (const auto& k : down)
            seen += (seen.empty() ? "" : "+") + k;
        if (!typed.empty()) seen += "'" + typed + "'";
        typed.clear();
        queue.endFrame();
        return seen;
    }
};

TEST(InputQueueTest, EveryPressIsSeenWithTheKeysHeldWhenItCame) {
    Keyboard k;
    // Ctrl+A, Backspace and a word, all before one frame.
    k.press("Ctrl");
    k.press("A");
    k.release("A");
    k.release("Ctrl");
    k.press("Backspace");
    k.release("Backspace");
    k.text("B");
    k.text("ird");
    std::vector<std::string> frames;
    while (frames.size() < 8)
        frames.push_back(k.frame());
    EXPECT_EQ(frames, (std::vector<std::string>{"Ctrl", "A+Ctrl", "Backspace", "'B'", "'ird'", "",
                                                "", ""}));
    EXPECT_TRUE(k.queue.empty());
}

TEST(InputQueueTest, ReleasesAloneGoOnAtOnce) {
    Keyboard k;
    k.press("Shift");
    EXPECT_EQ(k.frame(), "Shift");
    k.release("Shift");
    EXPECT_EQ(k.frame(), "");
    // One press a frame goes straight through.
    k.press("X");
    EXPECT_EQ(k.frame(), "X");
    k.release("X");
    k.press("Y");
    EXPECT_EQ(k.frame(), "Y");
}

} // namespace
