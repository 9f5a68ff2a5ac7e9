#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Loudness of one frame of the original sound.
struct Amplitudes {
    double amp = 0.0;  // sum of the frame's magnitudes before normalisation
    int32_t index = 0; // the frame's number in the original's spectrogram
};

// The order the matching visits the original's frames in: loudest first, frames of equal
// loudness in frame order. A frame whose loudness is not a number goes last.
inline void sortLoudestFirst(std::vector<Amplitudes>& list) {
    auto key = [](const Amplitudes& a) { return std::isnan(a.amp) ? -INFINITY : a.amp; };
    std::stable_sort(list.begin(), list.end(),
                     [&](const Amplitudes& a, const Amplitudes& b) { return key(a) > key(b); });
}
