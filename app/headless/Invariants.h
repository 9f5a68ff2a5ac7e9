#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

// What must hold after every action, whatever the player pressed before: the random walker
// and `--check` scripts ask after each one.
namespace headless {

// The line is something a player does (press, toggle, type, select), not a wait or a take.
bool isPress(const std::string& line);

class Invariants {
  public:
    // A guard flag may stay set this long after the last press.
    static constexpr double kGuardSeconds = 5.0;
    // The microphone may stay on for the longest capture and then as long as a guard.
    static constexpr double kRecordingSeconds = 10.0 + kGuardSeconds;

    Invariants(engine::Engine& engine, std::filesystem::path dataDir);
    ~Invariants();
    Invariants(const Invariants&) = delete;
    Invariants& operator=(const Invariants&) = delete;

    // The player did something (press, toggle, type, select) just now.
    void pressed();
    // The first invariant that does not hold, described; empty when all hold.
    std::string broken();

  private:
    std::string pages();
    std::string rows();
    std::string records();
    std::string documents();
    std::string dictionary();
    std::string guards();
    std::string log();

    engine::Engine& engine_;
    std::filesystem::path dataDir_;
    double lastPress_ = 0;
    int logSubscription_ = -1;
    std::vector<std::string> exceptions_;
    // The documents as they last parsed, and the user sounds the stored catalog lists.
    std::optional<std::string> settingsText_, catalogText_;
    std::map<int64_t, std::string> storedSounds_;
};

} // namespace headless
