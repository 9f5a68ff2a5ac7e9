/*
 * Stores pixels as RGBA bytes and converts to and from float colours, and pairs a texture with a
 * rectangle to make a sprite. Both create overloads size the buffer before handing the texture
 * out, so setPixel and getPixel need to check only x and y before indexing. Writing pixels leaves
 * the version counter alone, so apply() must follow a batch of writes for the renderer to pick
 * them up.
 */
#include "engine/ui/Texture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {
// Clamps before scaling so that out-of-range input cannot wrap: 1.5 gives 255, and 0.5 gives
// 127.5, rounded to 128.
std::uint8_t toByte(float v) {
    return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
} // namespace

std::shared_ptr<Texture2D> Texture2D::create(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("Texture2D: sizes must be positive");
    std::shared_ptr<Texture2D> t(new Texture2D());
    t->width_ = width;
    t->height_ = height;
    t->pixels_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    return t;
}

std::shared_ptr<Texture2D> Texture2D::create(int width, int height,
                                             std::vector<std::uint8_t> rgba) {
    auto t = create(width, height);
    if (rgba.size() != t->pixels_.size())
        throw std::invalid_argument("Texture2D: pixel count does not match the sizes");
    t->pixels_ = std::move(rgba);
    return t;
}

void Texture2D::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Widened before multiplying to avoid int overflow; with width 4, pixel (1, 2) starts at byte
    // (2 * 4 + 1) * 4 = 36.
    std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    pixels_[i] = toByte(c.r);
    pixels_[i + 1] = toByte(c.g);
    pixels_[i + 2] = toByte(c.b);
    pixels_[i + 3] = toByte(c.a);
}

Color Texture2D::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    std::size_t i = (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4;
    return {pixels_[i] / 255.f, pixels_[i + 1] / 255.f, pixels_[i + 2] / 255.f,
            pixels_[i + 3] / 255.f};
}

void Texture2D::fill(Color c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            setPixel(x, y, c);
}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> t, Rect rect, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    // Without a texture an empty rect stays empty, as there is no size to take.
    if (t && (rect.width <= 0 || rect.height <= 0))
        rect = {0, 0, float(t->width()), float(t->height())};
    s->texture = std::move(t);
    s->rect = rect;
    s->pivot = pivot;
    return s;
}

} // namespace engine
