#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "state/MatchedData.h"
#include "state/Spectrogram.h"

// The hidden analysis diagrams as pictures: a spectrogram, or the distance matrix of two
// spectrograms with the frame pairs of a comparison drawn over it as pluses. Whoever shows
// them turns the pixels into an image of its own.
namespace diagrams {

// 8-bit RGBA pixels, four bytes each, row by row from the bottom row up; x grows to the
// right, y upward.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Picture() = default;
    // Transparent black.
    Picture(int w, int h);
    // Channels are clamped to 0..1; a pixel outside the picture is dropped.
    void set(int x, int y, engine::Color c);
    // Transparent black outside the picture.
    engine::Color at(int x, int y) const;
};

// One pixel per frame (x) and bin (y): red v*100, green v*10. A spectrogram without
// frames throws.
Picture spectrogramPicture(const Spectrogram& listFreq);

// One pixel per pair of frames (x: the sound, y: the recording), red half their distance;
// then a plus per slot of matchedScore in the colour of its round. Pixels past the border
// are dropped.
Picture distanceMatrixPicture(const Spectrogram& listFreq1, const Spectrogram& listFreq2,
                              std::span<const MatchedData> matchedScore);

// The colour of a pair made in the given round; black for any other value.
engine::Color roundColor(int scoreRound);

} // namespace diagrams
