#pragma once
#include <cstdint>
#include <utility>

namespace engine {

// Clears a guard flag when it goes out of scope, including when the sequence that holds it is
// ended early by hiding, destroying or cancelling. Pass it to a sequence as a parameter (then it
// clears even if the sequence never starts), or declare it as a local:
//   Globals::globalMutexStart = true;
//   startSequence(menuTransition(engine::FlagGuard(Globals::globalMutexStart)));
//
// A guard clears only a flag it still owns. Each new guard of a flag is the flag's one holder
// from then on, and reset() ends every claim on it: a guard left over from an operation whose
// flag was taken from it (by a newer guard, or by a reset after an escaped error) goes
// without touching what the flag's present holder set. release() hands the flag on: the
// guard then leaves it as it is.
class FlagGuard {
  public:
    explicit FlagGuard(bool& flag);
    // Sets the flag and returns its guard.
    static FlagGuard set(bool& flag) {
        flag = true;
        return FlagGuard(flag);
    }
    FlagGuard(FlagGuard&& o) noexcept
        : flag_(std::exchange(o.flag_, nullptr)), claim_(std::exchange(o.claim_, 0)) {}
    FlagGuard& operator=(FlagGuard&&) = delete;
    FlagGuard(const FlagGuard&) = delete;
    ~FlagGuard() { clear(); }

    // Whether the flag is still this guard's to clear.
    bool owns() const;
    void release() { flag_ = nullptr; }
    // Clears the flag now, if this guard still owns it.
    void clear();

    // Clears the flag and ends every guard's claim on it: none of them clears it again.
    static void reset(bool& flag);

  private:
    bool* flag_;
    std::uint64_t claim_;
};

} // namespace engine
