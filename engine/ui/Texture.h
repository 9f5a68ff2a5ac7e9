#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

// RGBA8 pixels; x runs to the right and y up (row 0 is the bottom row).
class Texture2D {
  public:
    // Throws std::invalid_argument unless both sizes are positive. Starts transparent black.
    static std::shared_ptr<Texture2D> create(int width, int height);
    // Holding the given pixels (width * height * 4 bytes, bottom row first); throws
    // std::invalid_argument when their count does not match the sizes.
    static std::shared_ptr<Texture2D> create(int width, int height, std::vector<std::uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    // Outside the texture: setPixel does nothing, getPixel returns transparent black.
    void setPixel(int x, int y, Color c);
    Color getPixel(int x, int y) const;
    void fill(Color c);
    // Marks the pixels as changed: the renderer uploads them again when version() moved.
    void apply() { ++version_; }
    std::uint64_t version() const { return version_; }
    // width * height * 4 bytes, bottom row first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 0;
};

// A part of a texture drawn by an Image. rect in pixels; pivot in [0, 1] of the rect.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    Rect rect;
    Vec2 pivot{0.5f, 0.5f};
    // The whole texture when rect is empty.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> t, Rect rect = {},
                                          Vec2 pivot = {0.5f, 0.5f});
};

} // namespace engine
