#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "analysis/CompareScriptScan.h"
#include "analysis/DistanceMatrix.h"
#include "analysis/MatchingTables.h"
#include "state/Amplitudes.h"
#include "state/Globals.h"
#include "state/MatchedData.h"
#include "state/Spectrogram.h"

// Scores a mimic against the original: aligns the two spectrograms, pairs their frames in
// nine greedy rounds of loosening tolerance and turns the loudness-weighted penalties into a
// score from 0 to 99.999. Make a fresh instance per comparison.
//
// The matching works on any FrameDistances matrix, so a lazily computed one can stand in for
// the dense DistanceMatrix without changing a single decision.
class CompareScript {
  public:
    // Scores against Globals::originalAmpList as it is when the score is computed. These two
    // take the difficulty setting on the calling thread, as it is now.
    CompareScript() = default;
    // Scores against the given list (loudest first), which the comparison keeps alive.
    explicit CompareScript(std::shared_ptr<const std::vector<Amplitudes>> ampList)
        : sortedAmpList(std::move(ampList)) {}
    // With the difficulty that a task copied when it was started.
    CompareScript(std::shared_ptr<const std::vector<Amplitudes>> ampList,
                  Globals::Difficulty matchDifficulty)
        : difficulty(matchDifficulty), sortedAmpList(std::move(ampList)) {}

    // How strictly frames are paired; the matching reads no setting of its own.
    Globals::Difficulty difficulty = Globals::difficulty;

    // Offset in mimic frames that the latest score was computed with.
    int32_t shift = 0;

    // matchedScore needs one slot per original frame; slot i receives frame i's outcome.
    // Computes only the distances the matching reads, with the fast kernel.
    float compareSounds(const Spectrogram& originalSpectrum, const Spectrogram& playerSpectrum,
                        std::span<MatchedData> matchedScore);

    // The same result from the whole dense matrix, computed pair by pair.
    float compareSoundsDense(const Spectrogram& originalSpectrum, const Spectrogram& playerSpectrum,
                             std::span<MatchedData> matchedScore);

    // Element [i, j] is differenceSum(original frame i, mimic frame j).
    static DistanceMatrix compareDistanceMatrix(const Spectrogram& listFreq1,
                                                const Spectrogram& listFreq2);

    // L1 distance of two frames, each value rounded to 32-bit float first.
    static double differenceSum(std::span<const double> listOne, std::span<const double> listTwo);

    // The two spectrogram arguments are not used; pass nullptr.
    template <FrameDistances M>
    double calculateScoreFromDistanceMatrixV2(const M& matrix, const Spectrogram* s1,
                                              const Spectrogram* s2,
                                              std::span<MatchedData> matchedScore);

    // Median forward offset at which the loudest original frames find their nearest mimic
    // frame; 0 with fewer than three votes.
    template <FrameDistances M>
    int32_t FindAlignment(const M& matrix, std::span<const uint8_t> alreadyMatchedOrig,
                          std::span<uint8_t> alreadyMatchedMimicShift, int32_t topSamplesToLookAt,
                          int32_t spread, float matchThreshold);

    // One round of pairing; returns the sum of the penalties of the pairs it made.
    template <FrameDistances M>
    double SearchForMatchesAlignShift(const M& matrix, std::span<uint8_t> alreadyMatchedOrig,
                                      std::span<uint8_t> alreadyMatchedMimic, int32_t round,
                                      int32_t spread, float matchThreshold, float penaltyMultiplier,
                                      float distanceMultiplier, std::span<MatchedData> matchedScore,
                                      int32_t shiftAmount);

  private:
    std::shared_ptr<const std::vector<Amplitudes>> sortedAmpList;

    const std::vector<Amplitudes>& amplitudes() {
        if (!sortedAmpList) sortedAmpList = Globals::originalAmpList;
        static const std::vector<Amplitudes> none;
        return sortedAmpList ? *sortedAmpList : none;
    }
};

// --- matching ---------------------------------------------------------------------------

template <FrameDistances M>
int32_t CompareScript::FindAlignment(const M& matrix, std::span<const uint8_t> alreadyMatchedOrig,
                                     std::span<uint8_t> alreadyMatchedMimicShift,
                                     int32_t topSamplesToLookAt, int32_t spread,
                                     float matchThreshold) {
    const auto& list = amplitudes();
    const int64_t rows = static_cast<int64_t>(matrix.rows());
    const int64_t cols = static_cast<int64_t>(matrix.cols());
    const int64_t top = std::min(
        {static_cast<int64_t>(topSamplesToLookAt), rows, static_cast<int64_t>(list.size())});
    std::vector<int32_t> offsets;
    for (int64_t r = 0; r < top; ++r) {
        const int64_t i = list[r].index;
        if (i < 0 || i >= rows || alreadyMatchedOrig[i] || spread < 1) continue;
        double best = 10.0;
        int64_t bestPos = -1;
        int32_t bestOffset = 0;
        if constexpr (matching::RowRuns<M>) {
            matching::RunningBest nearest(matchThreshold, best, false);
            matching::searchRow(matrix, static_cast<size_t>(i), i,
                                std::min<int64_t>(i + spread, cols),
                                alreadyMatchedMimicShift.data(), nullptr, nearest);
            bestPos = nearest.found().column;
            bestOffset = static_cast<int32_t>(bestPos - i);
        } else {
            for (int32_t j = 0; j < spread; ++j) {
                const int64_t p = i + j;
                if (p >= cols) break;
                if (alreadyMatchedMimicShift[p]) continue;
                const double d = matrix(static_cast<size_t>(i), static_cast<size_t>(p));
                if (d < matchThreshold && d < best) {
                    best = d;
                    bestPos = p;
                    bestOffset = j;
                }
            }
        }
        if (bestPos >= 0) {
            offsets.push_back(bestOffset);
            alreadyMatchedMimicShift[bestPos] = 1; // each mimic frame votes once
        }
    }
    if (offsets.size() < 3) return 0;
    std::stable_sort(offsets.begin(), offsets.end(), std::greater<>());
    return offsets[offsets.size() / 2];
}

template <FrameDistances M>
double CompareScript::SearchForMatchesAlignShift(
    const M& matrix, std::span<uint8_t> alreadyMatchedOrig, std::span<uint8_t> alreadyMatchedMimic,
    int32_t round, int32_t spread, float matchThreshold, float penaltyMultiplier,
    float distanceMultiplier, std::span<MatchedData> matchedScore, int32_t shiftAmount) {
    const auto& list = amplitudes();
    const int64_t rows = static_cast<int64_t>(matrix.rows());
    const int64_t cols = static_cast<int64_t>(matrix.cols());
    const float records = static_cast<float>(list.size());
    const float difficultyFactor = matching::offsetWeightFactor(difficulty);
    double roundSum = 0.0;
    const int64_t visits = std::min(rows, static_cast<int64_t>(list.size()));
    // Farther candidates weigh more: nearer ones win ties, forward before backward. The weight
    // of an offset is the same for every row of the round.
    std::vector<double> weights(static_cast<size_t>(std::max(spread, 0)));
    for (int32_t k = 0; k < spread; ++k) {
        const float g = static_cast<float>(k) / records * distanceMultiplier * difficultyFactor;
        weights[k] = static_cast<double>(1.0f + g);
    }
    // Backward, column x = centre - k is read with weights[k]; in increasing column order the
    // weights run the other way.
    const std::vector<double> reversedWeights(weights.rbegin(), weights.rend());
    for (int64_t r = 0; r < visits; ++r) {
        const int64_t o = list[r].index;
        if (o < 0 || o >= rows || alreadyMatchedOrig[o] || spread < 1) continue;
        const int64_t center = shiftAmount + o;
        double best = 1000.0;
        int64_t chosen = -1;
        if constexpr (matching::RowRuns<M>) {
            // Forward from the centre and backward from just before it, searched apart: at equal
            // weighted distance the nearer candidate wins, and forward wins at equal offset.
            const int64_t forwardFirst = std::max<int64_t>(center, 0);
            const int64_t forwardEnd = std::min<int64_t>(center + spread, cols);
            const int64_t backwardFirst = std::max<int64_t>(center - spread + 1, 0);
            const int64_t backwardEnd = std::min<int64_t>(center, cols);
            if constexpr (matching::PreparesRows<M>) {
                // Only a row that has a free frame in its window is read at all.
                if (backwardFirst < forwardEnd &&
                    std::memchr(alreadyMatchedMimic.data() + backwardFirst, 0,
                                static_cast<size_t>(forwardEnd - backwardFirst)) != nullptr)
                    matrix.prepareRow(static_cast<size_t>(o),
                                      static_cast<size_t>(std::clamp<int64_t>(center, 0, cols - 1)),
                                      static_cast<size_t>(backwardFirst),
                                      static_cast<size_t>(forwardEnd), alreadyMatchedMimic.data());
            }
            matching::RunningBest forward(matchThreshold, best, false);
            if (forwardFirst < forwardEnd)
                matching::searchRow(matrix, static_cast<size_t>(o), forwardFirst, forwardEnd,
                                    alreadyMatchedMimic.data(),
                                    weights.data() + (forwardFirst - center), forward);
            matching::RunningBest backward(matchThreshold, best, true);
            if (backwardFirst < backwardEnd)
                matching::searchRow(matrix, static_cast<size_t>(o), backwardFirst, backwardEnd,
                                    alreadyMatchedMimic.data(),
                                    reversedWeights.data() + (spread - 1 - center + backwardFirst),
                                    backward);
            const auto f = forward.found(), b = backward.found();
            const bool takeForward =
                f.column >= 0 && (b.column < 0 || f.value < b.value ||
                                  (f.value == b.value && f.column - center <= center - b.column));
            if (takeForward) {
                best = f.value;
                chosen = f.column;
            } else if (b.column >= 0) {
                best = b.value;
                chosen = b.column;
            }
        } else {
            for (int32_t k = 0; k < spread; ++k) {
                const double weight = weights[k];
                for (int side = 0; side < (k == 0 ? 1 : 2); ++side) {
                    const int64_t x = side == 0 ? center + k : center - k;
                    if (x < 0 || x >= cols || alreadyMatchedMimic[x]) continue;
                    const double d = matrix(static_cast<size_t>(o), static_cast<size_t>(x));
                    if (!(d < matchThreshold)) continue;
                    const double w = d * weight;
                    if (w < best) {
                        best = w;
                        chosen = x;
                    }
                }
            }
        }
        if (chosen < 0) continue;
        MatchedData& m = matchedScore[o];
        m.origIndex = static_cast<int32_t>(o);
        m.mimicIndex = static_cast<int32_t>(chosen);
        m.scoreRound = round;
        m.scoreVal = best;
        m.scorePenalty = static_cast<double>(static_cast<float>(best) * penaltyMultiplier);
        m.matched = true;
        alreadyMatchedOrig[o] = 1;
        alreadyMatchedMimic[chosen] = 1;
        roundSum += m.scorePenalty;
    }
    return roundSum;
}

template <FrameDistances M>
double CompareScript::calculateScoreFromDistanceMatrixV2(const M& matrix, const Spectrogram*,
                                                         const Spectrogram*,
                                                         std::span<MatchedData> matchedScore) {
    using matching::truncScaled;
    const int64_t rows = static_cast<int64_t>(matrix.rows());
    const int64_t cols = static_cast<int64_t>(matrix.cols());
    shift = 0;
    // Nothing of the original could be analysed: there is nothing to imitate.
    if (rows == 0) return 0.0;
    if (matchedScore.size() < static_cast<size_t>(rows)) {
        matching::reportTooFewSlots(matchedScore.size(), rows);
        return 0.0;
    }

    std::vector<uint8_t> usedOrig(rows, 0), usedMimic(cols, 0), usedMimicShift(cols, 0);
    for (int64_t i = 0; i < rows; ++i)
        matchedScore[i] = MatchedData{};

    // Frames at the edges are cut: eO at the start and eO - 1 at the end, likewise eM.
    const int64_t edgeOrig = truncScaled(rows, 0.05f);
    for (int64_t i = 0; i < rows; ++i)
        if (i < edgeOrig || i > rows - edgeOrig) usedOrig[i] = 1;
    const int64_t edgeMimic = truncScaled(cols, 0.05f);
    for (int64_t j = 0; j < cols; ++j)
        if (j < edgeMimic || j > cols - edgeMimic) usedMimic[j] = usedMimicShift[j] = 1;

    const auto& list = amplitudes();
    const auto top = static_cast<int32_t>(rows);
    int64_t offset = FindAlignment(matrix, usedOrig, usedMimicShift, top, top, 0.75f);
    offset = std::max<int64_t>(0, std::min(offset, cols - rows));
    shift = static_cast<int32_t>(offset);

    // Only the window of the mimic that lines up with the original takes part.
    for (int64_t j = 0; j < offset - 1; ++j)
        usedMimic[j] = 1;
    const int64_t trailing = std::max<int64_t>(0, cols - rows - offset);
    for (int64_t j = cols - trailing; j < cols; ++j)
        usedMimic[j] = 1;

    if (const auto* fractions = matching::spreadFractions(difficulty)) {
        const int32_t spreads[3] = {truncScaled(rows, (*fractions)[0]),
                                    truncScaled(rows, (*fractions)[1]),
                                    truncScaled(rows, (*fractions)[2])};
        for (const matching::Round& r : matching::rounds)
            SearchForMatchesAlignShift(matrix, usedOrig, usedMimic, r.number, spreads[r.spread],
                                       r.threshold, r.penalty[static_cast<int>(difficulty)],
                                       r.distanceMultiplier, matchedScore, shift);
    }

    // Frames left without a partner are charged a fixed penalty.
    const double unpairedPenalty = matching::unpairedPenalty(difficulty);
    for (const Amplitudes& a : list) {
        if (a.index < 0 || a.index >= rows || usedOrig[a.index]) continue;
        matchedScore[a.index].matched = true;
        matchedScore[a.index].scorePenalty = unpairedPenalty;
    }

    // Three quarters weighted by loudness, one quarter equally.
    int64_t counted = 0;
    double loudness = 0.0;
    for (const Amplitudes& a : list) {
        if (a.index < 0 || a.index >= rows || !matchedScore[a.index].matched) continue;
        ++counted;
        loudness += a.amp;
    }
    if (counted == 0) {
        matching::reportNoLoudness(rows);
        return 0.0;
    }
    // A silent original has nothing to imitate, as one without frames: it scores nothing,
    // whatever the imitation (its trimming would leave no frame at all).
    if (loudness == 0.0) return 0.0;
    const double equalShare = static_cast<double>(1.0f / static_cast<float>(counted));
    double total = 0.0;
    for (const Amplitudes& a : list) {
        if (a.index < 0 || a.index >= rows || !matchedScore[a.index].matched) continue;
        MatchedData& m = matchedScore[a.index];
        m.normAmp = a.amp / loudness;
        total += m.normAmp * 0.75 * m.scorePenalty + m.scorePenalty * 0.25 * equalShare;
    }

    // A mimic that runs on far beyond the original pays for its tail.
    const int64_t tail = trailing - edgeMimic;
    double tailTerm = 0.0;
    if (tail >= 1)
        tailTerm =
            static_cast<double>(static_cast<float>(tail) * matching::tailMultiplier(difficulty) *
                                (1.0f / static_cast<float>(rows)));

    double score = (32.0 - (total + tailTerm)) * 0.03125 * 100.0;
    if (score < 0.0) score = 0.0;
    if (score > matching::maxScore) score = matching::maxScore;
    if (!std::isfinite(score)) score = 0.0;
    return score;
}
