#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A named motion: scale, position offset and opacity keyframes over `length` seconds.
struct AnimationClip {
    struct Key {
        float time = 0;
        Vec3 value;
    };
    struct FloatKey {
        float time = 0;
        float value = 1;
    };
    std::string name;
    float length = 0.3f;
    std::vector<Key> scaleKeys;        // object scale at each key (empty: untouched)
    std::vector<Key> positionKeys;     // offset added to the position it had when play() began
    std::vector<FloatKey> opacityKeys; // object opacity (empty: untouched)
};

// Animation player of an element: plays a clip by name on the game clock.
//
// An element with a home may be parked far off screen by a script (|x| or |y| of at least
// kParkedAt: the round's record button until the sound was heard); it is then neither drawn
// nor pressable, and the next clip it plays brings it back home.
class Animation : public ComponentBase<Animation> {
  public:
    static constexpr float kParkedAt = 5000;

    std::vector<AnimationClip> clips;
    std::optional<Vec3> home;

    // Parked off screen, waiting for a clip to bring it home.
    bool parked() const;

    void addClip(AnimationClip c) { clips.push_back(std::move(c)); }
    bool hasClip(const std::string& name) const;
    // Plays the clip from its start (false and a warning when there is none).
    // Every call is remembered in played(), found or not.
    bool play(const std::string& name);
    void stop() { current_.clear(); }
    bool isPlaying() const { return !current_.empty(); }
    const std::string& currentClip() const { return current_; }
    const std::vector<std::string>& played() const { return history_; }
    void clearHistory() { history_.clear(); }
    // How many times play(name) was called.
    int timesPlayed(const std::string& name) const;

    void update() override;

  private:
    const AnimationClip* find(const std::string& name) const;
    std::string current_;
    float elapsed_ = 0;
    Vec3 basePosition_;
    std::vector<std::string> history_;
};

// The object or one of its ancestors is parked by its animation player.
bool parkedInHierarchy(const GameObject& o);

// A particle effect; the window draws `count` particles of `color` while it plays.
class ParticleSystem : public ComponentBase<ParticleSystem> {
  public:
    float duration = 2.f;
    bool loop = false;
    int count = 30;
    Color color{1, 1, 1, 1};
    bool playOnAwake = false;

    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    float elapsed() const { return elapsed_; }
    int timesPlayed() const { return plays_; }

    void awake() override {
        if (playOnAwake) play();
    }
    void update() override;
    void onDisable() override { stop(); }

  private:
    bool playing_ = false;
    float elapsed_ = 0;
    int plays_ = 0;
};

} // namespace engine
