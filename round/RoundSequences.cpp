// The sequences of the round in progress, kept so that leaving the round stops them all.
#include <algorithm>

#include "round/MainGameLoop.h"

void MainGameLoop::startRoundSequence(engine::Sequence s) {
    std::erase_if(roundSequences, [](const engine::SequenceHandle& h) { return !h.running(); });
    roundSequences.push_back(startSequence(std::move(s)));
}

void MainGameLoop::stopRoundSequences() {
    auto pending = std::move(roundSequences);
    roundSequences.clear();
    for (auto& h : pending)
        h.cancel();
}
