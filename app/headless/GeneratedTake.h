#pragma once
#include <vector>

// Microphone takes made up on the spot, for scripts and the random walker: one channel at
// the capture rate, with short fades so that they start and end like a voice.
namespace headless {

std::vector<float> toneTake(double hz, double seconds, int rate);
// Noise from a fixed generator: the same length gives the same take.
std::vector<float> noiseTake(double seconds, int rate);

} // namespace headless
