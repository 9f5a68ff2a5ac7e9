#pragma once
#include <cstdint>

// Loudness of one frame of the original sound.
struct Amplitudes {
    double amp = 0.0;  // sum of the frame's magnitudes before normalisation
    int32_t index = 0; // the frame's number in the original's spectrogram
};
