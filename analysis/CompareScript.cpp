/*
 * Scores a recording against an original by building frame distances and handing them to the
 * matching template in the header. Spectrograms with equally long frames go through FastDistances;
 * otherwise differenceSum fills a dense matrix pair by pair. Both routes end in
 * calculateScoreFromDistanceMatrixV2, which writes matchedScore and shift.
 */
#include "analysis/CompareScript.h"

#include <string>

#include "analysis/AnalysisLog.h"
#include "analysis/fast/FastDistances.h"

namespace matching {
// Defined out of line so the scoring template can log without its header including the log. The
// template calls it before it resets any slot.
void reportTooFewSlots(std::size_t slots, int64_t frames) {
    analysis::debugLog("CompareScript: " + std::to_string(slots) + " result slots for " +
                       std::to_string(frames) + " original frames; scored 0");
}
void reportNoLoudness(int64_t frames) {
    analysis::debugLog("CompareScript: no loudness record for any of the " +
                       std::to_string(frames) + " original frames; scored 0");
}
} // namespace matching

float CompareScript::compareSounds(const Spectrogram& originalSpectrum,
                                   const Spectrogram& playerSpectrum,
                                   std::span<MatchedData> matchedScore) {
    // Frames of unequal length take the pair-by-pair path, which logs the mismatch.
    if (originalSpectrum.bins() != playerSpectrum.bins() && !playerSpectrum.empty())
        return compareSoundsDense(originalSpectrum, playerSpectrum, matchedScore);
    // Once amplitudes() has found a list it keeps it, so the distances and the later matching work
    // from the same loudness order.
    const fastscore::FastDistances matrix(originalSpectrum, playerSpectrum, amplitudes(),
                                          difficulty);
    return static_cast<float>(
        calculateScoreFromDistanceMatrixV2(matrix, nullptr, nullptr, matchedScore));
}

float CompareScript::compareSoundsDense(const Spectrogram& originalSpectrum,
                                        const Spectrogram& playerSpectrum,
                                        std::span<MatchedData> matchedScore) {
    const DistanceMatrix matrix = compareDistanceMatrix(originalSpectrum, playerSpectrum);
    return static_cast<float>(
        calculateScoreFromDistanceMatrixV2(matrix, nullptr, nullptr, matchedScore));
}

DistanceMatrix CompareScript::compareDistanceMatrix(const Spectrogram& listFreq1,
                                                    const Spectrogram& listFreq2) {
    DistanceMatrix matrix(listFreq1.frames(), listFreq2.frames());
    for (size_t i = 0; i < listFreq1.frames(); ++i) {
        const auto original = listFreq1.frame(i);
        auto row = matrix.row(i);
        for (size_t j = 0; j < listFreq2.frames(); ++j)
            row[j] = differenceSum(original, listFreq2.frame(j));
    }
    return matrix;
}

double CompareScript::differenceSum(std::span<const double> listOne,
                                    std::span<const double> listTwo) {
    double sum = 0.0;
    for (size_t k = 0; k < listOne.size(); ++k) {
        // A shorter second frame ends the sum early: {1, 2, 3} against {1, 4} gives 0 + 2 = 2.
        // Extra values in a longer second frame are never read.
        if (k >= listTwo.size()) {
            analysis::debugLog("differenceSum: second frame has " + std::to_string(listTwo.size()) +
                               " values, first " + std::to_string(listOne.size()));
            return sum;
        }
        // The subtraction also runs in float and only the sum is double; changing either precision
        // can move a distance across a matching threshold.
        const float a = static_cast<float>(listOne[k]);
        const float b = static_cast<float>(listTwo[k]);
        sum += static_cast<double>(std::fabs(a - b));
    }
    return sum;
}
