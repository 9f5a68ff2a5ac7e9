/*
 * Draws spectrograms and frame-distance matrices into a plain RGBA byte buffer. Both picture
 * functions size a Picture from their input and write through Picture::set, which checks bounds
 * and converts to bytes, so markers may overlap the border. Pixels are overwritten, not blended,
 * which is why the distance picture paints its background before the pair markers.
 */
#include "analysis/Diagrams.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/fast/FastDistances.h"

namespace diagrams {

namespace {

// Clamping comes before scaling so the narrowing cast cannot wrap; 0.5 becomes 127.5 and rounds to
// 128.
std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// Caps only the upper end, before narrowing to float; negative values pass through and are clamped
// later by toByte.
float saturate(double v) {
    return v > 1.0 ? 1.f : static_cast<float>(v);
}

void plus(Picture& p, int x, int y, engine::Color c) {
    p.set(x, y, c);
    p.set(x + 1, y, c);
    p.set(x, y + 1, c);
    p.set(x - 1, y, c);
    p.set(x, y - 1, c);
}

} // namespace

// A negative size yields an empty buffer, and set and at then reject every coordinate.
Picture::Picture(int w, int h) : width(w), height(h) {
    rgba.assign(
        static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)) * 4, 0);
}

void Picture::set(int x, int y, engine::Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Widened before multiplying so large pictures do not overflow int. With width 10, pixel (3,
    // 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    rgba[i] = toByte(c.r);
    rgba[i + 1] = toByte(c.g);
    rgba[i + 2] = toByte(c.b);
    rgba[i + 3] = toByte(c.a);
}

engine::Color Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {rgba[i] / 255.f, rgba[i + 1] / 255.f, rgba[i + 2] / 255.f, rgba[i + 3] / 255.f};
}

engine::Color roundColor(int scoreRound) {
    switch (scoreRound) {
    case 1:
        return {1, 1, 1, 1};
    case 2:
        return {1, 0.92f, 0.016f, 1};
    case 3:
        return {0, 1, 0, 1};
    case 4:
        return {0, 1, 1, 1};
    case 5:
        return {1, 0, 1, 1};
    case 6:
        return {0, 0, 1, 1};
    // Rounds above 6 share this colour, so their pairs cannot be told apart in the picture.
    default:
        return {0, 0, 0, 1};
    }
}

Picture spectrogramPicture(const Spectrogram& listFreq) {
    // Must come first, because the height is read from frame 0.
    if (listFreq.empty()) throw std::out_of_range("SpectrumGraphFFT: a spectrogram without frames");
    const size_t width = listFreq.frames(), height = listFreq.frame(0).size();
    Picture picture(static_cast<int>(width), static_cast<int>(height));
    for (size_t x = 0; x < width; ++x) {
        auto frame = listFreq.frame(x);
        for (size_t y = 0; y < height && y < frame.size(); ++y) {
            const float v = static_cast<float>(frame[y]);
            // Red is full from 0.01 and green from 0.1, so 0.05 gives red 1 and green 0.5: faint
            // values look red, strong ones yellow.
            picture.set(static_cast<int>(x), static_cast<int>(y),
                        {saturate(v * 100.0f), saturate(v * 10.0f), 0, 1});
        }
    }
    return picture;
}

Picture distanceMatrixPicture(const Spectrogram& listFreq1, const Spectrogram& listFreq2,
                              std::span<const MatchedData> matchedScore) {
    const size_t width = listFreq1.frames(), height = listFreq2.frames();
    Picture picture(static_cast<int>(width), static_cast<int>(height));
    // Every entry becomes a pixel, so the whole matrix is computed up front.
    const DistanceMatrix distances = fastscore::fullDistanceMatrix(listFreq1, listFreq2);
    for (size_t x = 0; x < width; ++x)
        for (size_t y = 0; y < height; ++y) {
            // Distances of 2 or more show as full red; 0.5 gives 0.25.
            const float red = static_cast<float>(0.5 * distances(x, y));
            picture.set(static_cast<int>(x), static_cast<int>(y), {saturate(red), 0, 0, 1});
        }
    for (size_t i = 0; i < matchedScore.size(); ++i) {
        const MatchedData& m = matchedScore[i];
        const engine::Color c = roundColor(m.scoreRound);
        const int x = static_cast<int>(i);
        // Scoring also sets matched on frames charged without a partner, but leaves their
        // origIndex alone, so origIndex is tested here. Other slots get their plus at height 1,
        // where its lower arm still fits.
        if (m.origIndex == x)
            plus(picture, x, m.mimicIndex, c);
        else
            plus(picture, x, 1, c);
    }
    return picture;
}

} // namespace diagrams
