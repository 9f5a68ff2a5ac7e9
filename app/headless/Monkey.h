#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>

namespace engine {
class Engine;
}

// The random walker: `soundalike --headless --monkey ACTIONS --seed N` presses what is shown,
// types hostile text, feeds short takes and lets short times pass, checking the invariants
// after every action. Every action is a script line, so a failed walk is replayed with
// `--script FILE --seed N --check`.
namespace headless {

struct MonkeyOptions {
    long actions = 1000;
    std::uint64_t seed = 1;
    std::filesystem::path dataDir;    // the game's data folder (empty at the start)
    std::filesystem::path replayFile; // where a failed walk writes its whole script
};

// Returns the exit code: 0 when every action kept the invariants, 1 at the first that did
// not (reported on err with the seed, the action number and the last actions).
int runMonkey(engine::Engine& engine, const MonkeyOptions& options, std::ostream& out,
              std::ostream& err);

} // namespace headless
