#pragma once
#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "analysis/DistanceMatrix.h"
#include "analysis/fast/CandidateScan.h"
#include "analysis/fast/FrameKernel.h"

// The matching's searches along one row, for matrices that hand out runs of a row's entries
// that lie side by side in memory. A search finds the same frame as reading the candidates one
// by one in the matching's order: the smallest weighted distance, ties going to the candidate
// read first.
namespace matching {

// A matrix that can hand out the run of a row's entries that lie side by side around one.
template <class M>
concept RowRuns = requires(const M& m, std::size_t i, std::size_t j) {
    { m.rowRun(i, j).values } -> std::convertible_to<const double*>;
    { m.rowRun(i, j).first } -> std::convertible_to<std::size_t>;
    { m.rowRun(i, j).count } -> std::convertible_to<std::size_t>;
};

// A matrix that can be told which entries of a row the matching reads next, before it reads
// them: those of first .. end - 1 whose frame is not paired, from `start` on.
template <class M>
concept PreparesRows = requires(const M& m, std::size_t i, const uint8_t* paired) {
    m.prepareRow(i, i, i, i, paired);
};

// The smallest weighted distance w = d * weight among candidates whose mimic frame is free,
// with d below a threshold and w below a limit, and its column. Candidates are added in
// increasing column order; ties go to the first column added, or to the last one when the
// matching reads the columns in decreasing order.
class RunningBest {
  public:
    RunningBest(double threshold, double limit, bool lastWinsTies)
        : threshold_(threshold), limit_(limit), lastWinsTies_(lastWinsTies) {}

    // Columns first .. first + n - 1: distances d, whether each frame is paired, and weights
    // (none: every weight is 1).
    void add(const double* d, const uint8_t* paired, const double* weight, int64_t first,
             int64_t n) {
        if (n < kShortStretch) {
            // Read one by one: a later equal candidate wins only when ties go to the last.
            for (int64_t t = 0; t < n; ++t) {
                const double w = weight ? d[t] * weight[t] : d[t];
                if (paired[t] != 0 || !(d[t] < threshold_) || !(w < limit_)) continue;
                if (takes(w)) {
                    best_ = w;
                    at_ = first + t;
                }
            }
            return;
        }
        const fastscore::LeastCandidate c =
            scanner_({d, paired, weight, n, threshold_, limit_, lastWinsTies_});
        if (c.at < 0) return;
        if (takes(c.value)) {
            best_ = c.value;
            at_ = first + c.at;
        }
    }

    // Whether a stretch whose distances are all at least lowest and whose weights are all at
    // least lowestWeight (ignored without weights) may hold a candidate that changes the best.
    bool mayChange(double lowest, double lowestWeight, bool weighted) const {
        if (!(lowest < threshold_)) return false;
        // Products of non-negative numbers do not fall when a factor grows, rounding included.
        const double w = weighted ? lowest * lowestWeight : lowest;
        return w < limit_ && takes(w);
    }

    struct Found {
        double value;
        int64_t column; // -1 when no candidate qualified
    };
    Found found() const { return {best_, at_}; }

  private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();

    // Whether a candidate of weighted distance w, read after the best so far, replaces it.
    bool takes(double w) const { return w < best_ || (lastWinsTies_ && w == best_); }
    // Stretches shorter than this are read inline, without a call to the scanner.
    static constexpr int64_t kShortStretch = 8;

    double threshold_, limit_;
    bool lastWinsTies_;
    fastscore::CandidateScanner scanner_ = fastscore::candidateScanner();
    double best_ = kNone;
    int64_t at_ = -1;
};

// Adds the candidates of columns first .. end - 1 of one row to `best`, reading only the runs
// that hold a free frame; weights[x - first] is the weight of column x (none: 1), and the
// weights grow or fall steadily across the columns. Where a run tells a lower bound of each of
// its blocks, a block that cannot change the best is skipped unread.
template <RowRuns M>
void searchRow(const M& matrix, std::size_t row, int64_t first, int64_t end, const uint8_t* paired,
               const double* weights, RunningBest& best) {
    int64_t x = first;
    while (x < end) {
        // The next free frame: paired frames are skipped unread.
        const void* free = std::memchr(paired + x, 0, static_cast<std::size_t>(end - x));
        if (free == nullptr) break;
        x = static_cast<const uint8_t*>(free) - paired;
        const auto run = matrix.rowRun(row, static_cast<std::size_t>(x));
        const auto runFirst = static_cast<int64_t>(run.first);
        const int64_t stop = std::min<int64_t>(end, runFirst + static_cast<int64_t>(run.count));
        if (x < runFirst || x >= stop) { // a run that does not hold x: read x alone
            const double d = matrix(row, static_cast<std::size_t>(x));
            best.add(&d, paired + x, weights ? weights + (x - first) : nullptr, x, 1);
            ++x;
            continue;
        }
        if constexpr (requires { run.minima; }) {
            if (run.minima) {
                constexpr int64_t kBlock = fastscore::kBlockColumns;
                while (x < stop) {
                    const int64_t k = (x - runFirst) / kBlock;
                    const int64_t blockEnd = std::min(stop, runFirst + (k + 1) * kBlock);
                    const double lowestWeight =
                        weights ? std::min(weights[x - first], weights[blockEnd - 1 - first]) : 1.0;
                    if (best.mayChange(run.minima[k], lowestWeight, weights != nullptr))
                        best.add(run.values + (x - runFirst), paired + x,
                                 weights ? weights + (x - first) : nullptr, x, blockEnd - x);
                    x = blockEnd;
                }
                continue;
            }
        }
        best.add(run.values + (x - runFirst), paired + x, weights ? weights + (x - first) : nullptr,
                 x, stop - x);
        x = stop;
    }
}

} // namespace matching
