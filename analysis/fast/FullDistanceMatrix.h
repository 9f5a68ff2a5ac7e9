#pragma once
#include "analysis/fast/FrameLayout.h"

namespace fastscore {

// Every distance of `original` (rows) against `mimic` (columns), written row-major
// into out (original.frames x mimic.frames doubles), in parallel with the fast kernel.
// The values equal those of the frame distance entry by entry.
void fullDistanceMatrix(FrameView original, FrameView mimic, double* out);

} // namespace fastscore
