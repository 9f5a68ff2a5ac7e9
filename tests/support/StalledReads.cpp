/*
 * Blocks the loader's reads of chosen paths in a gate installed in AudioFileLoader, until
 * release() opens that gate for good.
 */
#include "support/StalledReads.h"

#include "engine/AudioFileLoader.h"

StalledReads::StalledReads(std::set<std::filesystem::path> paths)
    : state_(std::make_shared<State>()) {
    state_->paths = std::move(paths);
    // The gate holds the state: a read still inside it when the object goes finds it whole.
    engine::AudioFileLoader::setReadGateForTest([state = state_](const std::filesystem::path& p) {
        std::unique_lock lock(state->mutex);
        if (!state->paths.count(p)) return;
        ++state->waiting;
        state->released.wait(lock, [&] { return state->open; });
        --state->waiting;
    });
}

StalledReads::~StalledReads() {
    // Open the gate before removing it: a read blocked on the condition would otherwise have
    // nothing left to wake it.
    release();
    engine::AudioFileLoader::setReadGateForTest(nullptr);
}

void StalledReads::release() {
    std::lock_guard lock(state_->mutex);
    state_->open = true;
    state_->released.notify_all();
}

int StalledReads::waiting() const {
    std::lock_guard lock(state_->mutex);
    return state_->waiting;
}
