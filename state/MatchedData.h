#pragma once
#include <cstdint>

// Outcome of the matching for one frame of the original sound.
struct MatchedData {
    int32_t origIndex = 0;     // number of the original frame (set when it is paired)
    int32_t mimicIndex = 0;    // number of the mimic frame paired with it
    double scoreVal = 0.0;     // the pair's distance weighted by its offset from the alignment
    int32_t scoreRound = 0;    // round 1 to 9 in which it was paired; 0 if it was not
    double scorePenalty = 0.0; // what the frame costs in the score
    double normAmp = 0.0;      // the frame's share of the loudness of all counted frames
    bool matched = false;      // counts in the score (false for frames cut at the edges)
};
