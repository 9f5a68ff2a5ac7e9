#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sdl/SceneRenderer.h"

namespace platform {

// Keeps a file listing the controls on screen with their boxes in window pixels, so that a test
// driving the real window knows where to click. Rewritten (atomically) only when it changed.
class UiMap {
  public:
    explicit UiMap(std::filesystem::path file) : file_(std::move(file)) {}
    void update(const std::vector<ShownControl>& controls, int windowWidth, int windowHeight);
    static std::string toJson(const std::vector<ShownControl>& controls, int windowWidth,
                              int windowHeight);

  private:
    std::filesystem::path file_;
    std::string last_;
};

} // namespace platform
