#pragma once
#include <random>
#include <string>

namespace engine {
class Scene;
}

// The walker's next move, drawn from what the scene shows now and written as a script line.
namespace headless {

class RandomAction {
  public:
    explicit RandomAction(std::uint64_t seed) : rng_(seed) {}

    // One of: press or toggle a shown control, type into a shown input, move a shown
    // selector, feed the microphone a take, or let a short time pass.
    std::string next(const engine::Scene& scene);
    // Text a player might type, from plain names to the hostile (empty, long, non-ASCII,
    // quotes, bytes that are not UTF-8). Never holds a line break, '#' or an odd number of
    // double quotes, so that it survives as the quoted text of a script line.
    std::string text(bool numeric);
    // A pause of 0.05 to 1.5 s (now and then up to 4 s).
    std::string pause();

    std::mt19937_64& rng() { return rng_; }

  private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    double between(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    std::string pressLike(const engine::Scene& scene, bool toggles);
    std::string type(const engine::Scene& scene);
    std::string select(const engine::Scene& scene);
    std::string microphone();

    std::mt19937_64 rng_;
};

// "%.2f" of seconds, as the walker writes its times.
std::string seconds(double s);

} // namespace headless
