/*
 * Builds the two sources of frame distances: one computed on demand for the matching, and a dense
 * one holding every pair. For the first, the loudness order, the frame counts and the difficulty
 * are turned into a read plan, which the lazy matrix receives with both sounds. Rows are the
 * original's frames and columns the mimic's in both.
 */
#include "analysis/fast/FastDistances.h"

#include <algorithm>

#include "analysis/CompareScript.h"
#include "analysis/MatchingTables.h"
#include "analysis/fast/FullDistanceMatrix.h"

namespace fastscore {

namespace {
// Passes a pointer into the spectrogram and copies no values, so the spectrogram must stay alive
// while the view is read.
FrameView viewOf(const Spectrogram& s) {
    return {s.values().data(), static_cast<int>(s.frames()), static_cast<int>(s.bins())};
}

// Distances one comparison keeps at once: with its frames and tables, a comparison of two 10 s
// sounds stays within 40 MB whatever the imitation.
constexpr std::size_t kStoredBytesBudget = std::size_t{28} << 20;
} // namespace

ReadPlan matchingReadPlan(std::size_t rows, std::size_t cols,
                          const std::vector<Amplitudes>& loudestFirst,
                          Globals::Difficulty difficulty) {
    ReadPlan plan;
    plan.rowOrder.reserve(loudestFirst.size());
    for (const Amplitudes& a : loudestFirst)
        plan.rowOrder.push_back(a.index);
    // A twentieth of the frames, rounded down: 430 rows give 21.
    plan.cutRows = matching::truncScaled(static_cast<int64_t>(rows), 0.05f);
    plan.cutColumns = matching::truncScaled(static_cast<int64_t>(cols), 0.05f);
    // How many more frames the mimic has: 400 rows and 430 columns give 30, while 380 columns give
    // 0. The subtraction is signed because size_t would wrap around for a shorter mimic.
    plan.maxShift = static_cast<int32_t>(
        std::max<int64_t>(0, static_cast<int64_t>(cols) - static_cast<int64_t>(rows)));
    // The table is indexed from 0, so rounds[1] is round 2 with threshold 1.0.
    plan.narrowRoundsThreshold = matching::rounds[1].threshold;
    plan.firstRoundThreshold = matching::rounds[0].threshold;
    // 28 MiB in blocks of 256 bytes makes 114688 blocks.
    plan.storedBlocksBudget = kStoredBytesBudget / (kBlockColumns * sizeof(double));
    if (const auto* fractions = matching::spreadFractions(difficulty)) {
        // Each round picks one of the difficulty's three fractions. Round 3 on Easy uses spread 1,
        // so 432 rows give 0.2 * 432, cut to 86.
        for (std::size_t r = 0; r < matching::rounds.size(); ++r)
            plan.roundSpreads[r] = matching::truncScaled(static_cast<int64_t>(rows),
                                                         (*fractions)[matching::rounds[r].spread]);
    }
    return plan;
}

// mimic_ must stay declared before lazy_, whose constructor uses it: members are initialised in
// declaration order.
FastDistances::FastDistances(const Spectrogram& original, const Spectrogram& mimic,
                             const std::vector<Amplitudes>& loudestFirst,
                             Globals::Difficulty difficulty)
    : mimic_(viewOf(mimic)),
      lazy_(viewOf(original), mimic_,
            matchingReadPlan(original.frames(), mimic.frames(), loudestFirst, difficulty)) {}

DistanceMatrix fullDistanceMatrix(const Spectrogram& original, const Spectrogram& mimic) {
    // Frames of unequal length (sounds analysed at different accuracies) take the
    // pair-by-pair path, which compares what both frames hold and logs the mismatch.
    if (original.bins() != mimic.bins() && !original.empty() && !mimic.empty())
        return CompareScript::compareDistanceMatrix(original, mimic);
    // If either sound is empty the matrix has no element (0, 0) to take the address of, so it is
    // returned as it is.
    DistanceMatrix matrix(original.frames(), mimic.frames());
    if (original.frames() > 0 && mimic.frames() > 0)
        fullDistanceMatrix(viewOf(original), viewOf(mimic), &matrix(0, 0));
    return matrix;
}

} // namespace fastscore
