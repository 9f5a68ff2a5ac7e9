#pragma once
#include <span>
#include <vector>

#include "engine/Object.h"
#include "engine/Ui.h"
#include "state/MatchedData.h"
#include "state/Spectrogram.h"

// The hidden analysis diagrams: a spectrogram, or the distance matrix of two spectrograms
// with the frame pairs of a comparison drawn over it as pluses. Main thread.
namespace diagrams {

// Distance of two frames, computed exactly like the matching's frame distance.
double VectorDistance(std::span<const double> listOne, std::span<const double> listTwo);

// One pixel per frame (x) and bin (y): red v*100, green v*10. A spectrogram without
// frames throws and leaves the image as it was.
void SpectrumGraphFFT(engine::Image& usedImage, const Spectrogram& listFreq);

// One pixel per pair of frames (x: the sound, y: the recording), red half their distance;
// then a plus per slot of matchedScore in the colour of its round. Pixels past the border
// are dropped.
void SpectrumGraphDistanceMatrix(engine::Image& usedImage, const Spectrogram& listFreq1,
                                 const Spectrogram& listFreq2,
                                 std::span<const MatchedData> matchedScore);

// The diagram panel of one player's turn: shows `panel` and draws the sound's spectrogram,
// the player's and their distance matrix with the pairs. Nothing while the hidden diagrams
// are off. A spectrogram without frames throws after the panel is shown, leaving the
// diagrams after it undrawn.
void showPlayerDiagrams(engine::GameObject& panel, engine::Image& original, engine::Image& mimic,
                        engine::Image& matrix, int playerNumber);

// The colour of a pair made in the given round; black for any other value.
engine::Color roundColor(int scoreRound);

} // namespace diagrams
