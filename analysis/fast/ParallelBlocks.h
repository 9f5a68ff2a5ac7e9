#pragma once
#include <cstddef>

#include "engine/Parallel.h"

namespace fastscore {

// Runs body(begin, end) over parts of [begin, end) on the pool's threads and returns when
// every part is done (see engine/Parallel.h: parts write disjoint outputs, so the result is
// the same on any number of threads).
template <class Body>
void forBlocks(std::size_t begin, std::size_t end, std::size_t grain, const Body& body) {
    engine::parallelFor(begin, end, grain, body);
}

} // namespace fastscore
