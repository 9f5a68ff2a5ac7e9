#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Guarded.h"
#include "engine/Object.h"
#include "engine/Sequence.h"

namespace engine {

// The root objects of the one scene.
class Scene {
  public:
    const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
    // Depth-first search of all objects (roots included) by name, hidden ones too.
    GameObject* find(std::string_view name) const;
    // Every component of type T in the scene; hidden ones only when includeInactive.
    template <class T> std::vector<T*> components(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) {
            auto part = r->getComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    template <class T> T* component(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

  private:
    friend class GameObject;
    friend class Engine;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

// One per run; Engine::instance() while it lives. Runs on the main thread (the thread that
// made it). Nothing here reads the wall clock: the window drives frame(dt) in real time, tests
// call advance().
class Engine {
  public:
    static constexpr double fixedStep = 0.02;

    struct Options {
        bool logFile = true;             // open "{state}/soundalike.log"
        bool microphoneEachFrame = true; // drain the capture source each frame
    };
    Engine();
    explicit Engine(Options o);
    ~Engine(); // destroys the scene, waits for running tasks
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* instance();
    static Engine& get(); // throws std::logic_error when there is none

    Scene& scene() { return scene_; }
    float time() const { return static_cast<float>(time_); }
    double timeExact() const { return time_; }
    // The frame's dt; fixedStep inside fixedUpdate().
    float deltaTime() const { return static_cast<float>(inFixedStep_ ? fixedStep : deltaTime_); }
    float fixedDeltaTime() const { return static_cast<float>(fixedStep); }
    std::uint64_t frameCount() const { return frame_; }

    // One frame: posted work, start() of new components, fixed steps of 0.02 s as accumulated,
    // update(), microphone drain, sequences, end-of-frame release of destroyed objects.
    void frame(float dt);
    // Runs frames of frameDt until `seconds` of game time have passed (the last may be shorter).
    void advance(double seconds, double frameDt = 1.0 / 60.0);
    // Runs n frames of frameDt.
    void frames(int n, double frameDt = 1.0 / 60.0);

    // Runs f on the main thread at the start of the next frame. Safe from any thread.
    void post(std::function<void()> f);

    // Runs a handler; an escaping exception is logged as an exception (false returned).
    template <class F> bool guarded(const char* what, F&& f) {
        return engine::guarded(what, std::forward<F>(f));
    }

    // While a SceneBuild lives, new components wait with awake()/onEnable() until it ends,
    // so a layout can set their fields first (as a loaded scene would).
    class SceneBuild {
      public:
        SceneBuild();
        ~SceneBuild();
        SceneBuild(const SceneBuild&) = delete;
    };
    bool building() const { return buildDepth_ > 0; }

    // --- used by the engine's own parts ---------------------------------------------------
    SequenceHandle startSequence(Component& owner, Sequence s);
    void endSequencesOf(const Component& owner);
    void keepUntilFrameEnd(std::shared_ptr<GameObject> o);
    bool isMainThread() const;

  private:
    using SeqRecord = SequenceHandle::State;
    bool ready(SeqRecord& r);
    void resume(const std::shared_ptr<SeqRecord>& r);
    void runSequences();
    void cancel(const std::shared_ptr<SeqRecord>& r);
    void finish(const std::shared_ptr<SeqRecord>& r);
    std::vector<Component*> activeComponents() const;
    void runPosted();

    Options options_;
    Scene scene_;
    double time_ = 0, deltaTime_ = 0, fixedAccumulator_ = 0;
    std::uint64_t frame_ = 0;
    int buildDepth_ = 0;
    std::vector<std::shared_ptr<SeqRecord>> sequences_;
    std::vector<std::shared_ptr<GameObject>> graveyard_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::thread::id mainThread_;
    bool inFixedStep_ = false;
    bool inFrame_ = false;
    bool ownsLogFile_ = false;
    friend class SequenceHandle;
};

} // namespace engine
