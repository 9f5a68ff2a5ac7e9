#include "engine/FlagGuard.h"

#include <unordered_map>

namespace engine {

namespace {
// The claim that holds each flag now. Guard flags live on the main thread only.
std::unordered_map<const bool*, std::uint64_t>& holders() {
    static std::unordered_map<const bool*, std::uint64_t> map;
    return map;
}
std::uint64_t g_lastClaim = 0;
} // namespace

FlagGuard::FlagGuard(bool& flag) : flag_(&flag), claim_(++g_lastClaim) {
    holders()[flag_] = claim_;
}

bool FlagGuard::owns() const {
    if (!flag_) return false;
    auto it = holders().find(flag_);
    return it != holders().end() && it->second == claim_;
}

void FlagGuard::clear() {
    if (owns()) {
        *flag_ = false;
        holders().erase(flag_);
    }
    flag_ = nullptr;
}

void FlagGuard::reset(bool& flag) {
    flag = false;
    holders().erase(&flag);
}

} // namespace engine
