#pragma once
#include <cstdint>

// The matching's search for the best candidate in a stretch of one row. A candidate is a
// column whose mimic frame is free (paired[t] == 0), whose distance d is below the threshold
// and whose weighted distance w = d * weight[t] (d when there are no weights) is below the
// limit. The scan finds the smallest w and where it lies: the first such column, or the last
// one when lastWinsTies is set, exactly as reading the columns one by one would.
namespace fastscore {

struct CandidateScan {
    const double* d;
    const uint8_t* paired;
    const double* weight; // null: every weight is 1
    int64_t n;
    double threshold;
    double limit;
    bool lastWinsTies;
};

struct LeastCandidate {
    double value; // +infinity when no column qualifies
    int64_t at;   // its offset in the stretch, -1 when no column qualifies
};

using CandidateScanner = LeastCandidate (*)(const CandidateScan& scan);

// The best scanner for the CPU this process runs on, chosen once.
CandidateScanner candidateScanner();

// The individual scanners, for tests that compare them.
LeastCandidate scanCandidatesPortable(const CandidateScan& scan);
// Null when this build or this CPU has no AVX2 scanner.
CandidateScanner candidateScannerAvx2();

} // namespace fastscore
