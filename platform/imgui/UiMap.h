#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/imgui/SceneRenderer.h"

namespace platform {

// Keeps a file listing the controls on screen with their boxes in window pixels, so that a test
// driving the real window knows where to click, with the texts shown and whether the microphone
// is open. Rewritten (atomically) only when it changed.
class UiMap {
  public:
    explicit UiMap(std::filesystem::path file) : file_(std::move(file)) {}
    struct Screen {
        const std::vector<ShownControl>& controls;
        const std::vector<std::string>& texts;
        bool capturing = false;
        int width = 0, height = 0; // window points
        // Where each text's letters are and their size ("textBoxes"), when given.
        const std::vector<DrawnText>* drawn = nullptr;
        float pixelRatio = 1; // window points per CSS pixel
        Insets safe;          // the window's edges kept clear, in window points
        const std::vector<DrawnCard>* cards = nullptr; // the raised cards ("cards"), when given
    };
    void update(const Screen& screen);
    static std::string toJson(const Screen& screen);

  private:
    std::filesystem::path file_;
    std::string last_;
};

} // namespace platform
