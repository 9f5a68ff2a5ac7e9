/*
 * Advances the game frame by frame on a clock that moves only by the dt given to frame().
 * Callbacks and sequences may create, hide or destroy objects as they run, so loops that call them
 * walk copies of the lists, and objects given to keepUntilFrameEnd() are held until the frame is
 * over. A sequence is a coroutine with a shared record: the engine's list owns the record and
 * handles only watch it. The awaitables note in the coroutine's promise what it waits for, and
 * ready() tests that note on later frames.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Microphone.h"
#include "engine/ObjectStoreWriter.h"
#include "engine/Paths.h"
#include "engine/TaskPool.h"

namespace engine {

// owner is a plain pointer that may dangle once the component is gone, so ownerToken must be
// checked before it is followed.
struct SequenceHandle::State {
    Sequence::Handle handle;
    const Component* owner = nullptr;
    std::weak_ptr<const void> ownerToken;
    bool running = false;   // inside resume()
    bool cancelled = false; // end after the current step
    bool finished = false;
};

namespace {
std::atomic<Engine*> g_instance{nullptr};
// Absorbs rounding, since dt passes through float: 0.02f is about 0.0199999996, so without this a
// frame of 0.02 s would fall just short of its fixed step.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

GameObject* Scene::find(std::string_view name) const {
    for (auto& r : roots_) {
        if (r->name == name) return r.get();
        if (auto* f = r->find(name)) return f;
    }
    return nullptr;
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options o) : options_(o), mainThread_(std::this_thread::get_id()) {
    if (g_instance) throw std::logic_error("Only one Engine may exist at a time");
    g_instance = this;
    Log::setMainThread();
    if (options_.logFile) {
        Paths::moveOldLogs();
        ownsLogFile_ = Log::openFile(Paths::statePath() / "soundalike.log");
    }
}

Engine::~Engine() {
    // The game's last saves are on disk before it ends.
    ObjectStoreWriter::flush();
    // Roots are destroyed newest first, like a scene being unloaded.
    while (!scene_.roots_.empty()) {
        // This copy keeps the root alive through destroy(); the test below pops it only if
        // destroy() left it in the list.
        auto r = scene_.roots_.back();
        r->destroy();
        if (!scene_.roots_.empty() && scene_.roots_.back() == r) scene_.roots_.pop_back();
    }
    for (auto& r : sequences_)
        if (!r->finished && r->handle) {
            r->finished = true;
            r->handle.destroy();
        }
    sequences_.clear();
    ObjectStoreWriter::flush(); // and any that the scene saved as it went
    // The analyses end by themselves; a read of a file may never end (a pipe, a stalled
    // network folder), so quitting waits for none: the reads not begun are given up and those
    // under way are left to their threads, which touch nothing but their own requests.
    TaskPool::waitComputing();
    TaskPool::giveUpQueuedReads();
    Microphone::End("");
    {
        // Work posted for a scene that is gone is dropped, not run.
        std::lock_guard lock(postMutex_);
        posted_.clear();
    }
    graveyard_.clear();
    if (ownsLogFile_) Log::closeFile();
    // Cleared last, so destructors run above can still reach the engine through get().
    g_instance = nullptr;
}

Engine* Engine::instance() {
    return g_instance;
}

Engine& Engine::get() {
    auto* e = instance();
    if (!e) throw std::logic_error("There is no Engine");
    return *e;
}

bool Engine::isMainThread() const {
    return std::this_thread::get_id() == mainThread_;
}

void Engine::post(std::function<void()> f) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(f));
}

// Swapping the list out lets the work run without the lock: a function may post again without
// deadlock, and what it posts waits for the next frame.
void Engine::runPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(postMutex_);
        work.swap(posted_);
    }
    for (auto& f : work)
        guarded("posted task", f);
}

void Engine::keepUntilFrameEnd(std::shared_ptr<GameObject> o) {
    graveyard_.push_back(std::move(o));
}

// Gives a snapshot of raw pointers. A callback may hide or disable a component later in the list,
// so callers test isActiveAndEnabled() again before each call.
std::vector<Component*> Engine::activeComponents() const {
    std::vector<Component*> out;
    for (auto& r : scene_.roots_)
        r->visit(false, [&](const GameObject& o) {
            for (auto& c : o.components_)
                if (c->enabled_ && c->awoken_ && !c->destroyed_) out.push_back(c.get());
            return true;
        });
    return out;
}

void Engine::frame(float dt) {
    if (inFrame_) {
        Log::error("Engine::frame called from inside a frame; ignored");
        return;
    }
    struct InFrame {
        bool& f;
        explicit InFrame(bool& b) : f(b) { f = true; }
        ~InFrame() { f = false; }
    } inFrame(inFrame_);
    if (dt < 0) dt = 0;
    ++frame_;
    deltaTime_ = dt;
    time_ += dt;
    runPosted();
    Log::dispatchPending();

    for (auto* c : activeComponents())
        if (!c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->invoke("start", &Component::start);
        }

    fixedAccumulator_ += dt;
    // The remainder carries over: with dt 0.05 the first frame runs two steps and keeps 0.01, the
    // next reaches 0.06 and runs three.
    while (fixedAccumulator_ >= fixedStep - kTimeEpsilon) {
        fixedAccumulator_ -= fixedStep;
        inFixedStep_ = true;
        for (auto* c : activeComponents())
            if (c->started_ && c->isActiveAndEnabled())
                c->invoke("fixedUpdate", &Component::fixedUpdate);
        inFixedStep_ = false;
    }

    for (auto* c : activeComponents())
        if (c->started_ && c->isActiveAndEnabled()) c->invoke("update", &Component::update);

    if (options_.microphoneEachFrame) Microphone::pump(dt);
    runSequences();
    graveyard_.clear();
}

void Engine::advance(double seconds, double frameDt) {
    if (frameDt <= 0) frameDt = 1.0 / 60.0;
    double target = time_ + seconds;
    while (time_ < target - kTimeEpsilon) {
        double dt = std::min(frameDt, target - time_);
        frame(static_cast<float>(dt));
    }
}

void Engine::frames(int n, double frameDt) {
    for (int i = 0; i < n; ++i)
        frame(static_cast<float>(frameDt));
}

// --- scene builds ----------------------------------------------------------------------

Engine::SceneBuild::SceneBuild() {
    ++Engine::get().buildDepth_;
}

Engine::SceneBuild::~SceneBuild() {
    auto* e = Engine::instance();
    // Only the outermost build activates: a nested one takes the depth from 2 to 1 and returns.
    if (!e || --e->buildDepth_ > 0) return;
    auto roots = e->scene_.roots_;
    for (auto& r : roots)
        if (r->activeSelf_ && !r->destroyed_) r->activateTree();
}

// --- sequences -------------------------------------------------------------------------

SequenceHandle Engine::startSequence(Component& owner, Sequence s) {
    if (!owner.owner_ || owner.destroyed_ || !owner.owner_->activeInHierarchy()) {
        Log::error("Sequence not started: the object '" +
                   (owner.owner_ ? owner.owner_->name : std::string("?")) + "' is inactive");
        return {}; // s goes out of scope: its parameters' destructors run
    }
    if (!s.valid()) return {};
    auto r = std::make_shared<SeqRecord>();
    r->handle = s.release();
    r->owner = &owner;
    r->ownerToken = owner.lifeToken();
    sequences_.push_back(r);
    SequenceHandle h{r};
    resume(r);
    return h;
}

// The record is marked, emptied and unlisted before destroy() runs destructors that may cancel it
// again. r must not refer to an element of sequences_ itself, as the erase would change it during
// the call.
void Engine::finish(const std::shared_ptr<SeqRecord>& r) {
    if (r->finished) return;
    r->finished = true;
    auto h = std::exchange(r->handle, {});
    sequences_.erase(std::remove(sequences_.begin(), sequences_.end(), r), sequences_.end());
    if (h) h.destroy(); // runs the destructors of the sequence's locals
}

// A coroutine may be destroyed only while suspended, so one cancelled during its own step is
// marked and resume() ends it afterwards.
void Engine::cancel(const std::shared_ptr<SeqRecord>& r) {
    if (r->finished) return;
    if (r->running)
        r->cancelled = true;
    else
        finish(r);
}

void Engine::endSequencesOf(const Component& owner) {
    auto list = sequences_;
    for (auto& r : list)
        if (r->owner == &owner) cancel(r);
}

// Follows nested sequences down to the one that is waiting. It stops at a parent whose child is
// done, so that resuming the parent runs await_resume().
static Sequence::Handle leafOf(Sequence::Handle h) {
    while (h.promise().kind == Sequence::WaitKind::Child && h.promise().child &&
           !h.promise().child.done())
        h = h.promise().child;
    return h;
}

// The frame test makes a wait last until the next frame at least, even for zero seconds. A wait of
// 0.1 s begun at time 2.0 ends in the first later frame whose time reaches 2.1, less the epsilon.
bool Engine::ready(SeqRecord& r) {
    auto& p = leafOf(r.handle).promise();
    switch (p.kind) {
    case Sequence::WaitKind::None:
        return true;
    case Sequence::WaitKind::Frame:
        return frame_ > p.sinceFrame;
    case Sequence::WaitKind::Seconds:
        return frame_ > p.sinceFrame && time_ >= p.until - kTimeEpsilon;
    case Sequence::WaitKind::Condition:
        return frame_ > p.sinceFrame && (!p.condition || p.condition());
    case Sequence::WaitKind::Child:
        return true;
    }
    return true;
}

void Engine::resume(const std::shared_ptr<SeqRecord>& r) {
    auto leaf = leafOf(r->handle);
    leaf.promise().kind = Sequence::WaitKind::None;
    r->running = true;
    leaf.resume();
    r->running = false;
    // cancel() only marks a running record, so the handle is still valid here even if the step
    // cancelled itself.
    if (r->handle.done()) {
        // Reported even when the step also hid or destroyed its own object.
        if (auto err = r->handle.promise().error) {
            std::string where = r->ownerToken.expired() ? std::string("sequence")
                                                        : "sequence of " + r->owner->describe();
            guarded(where.c_str(), [&] { std::rethrow_exception(err); });
        }
        finish(r);
        return;
    }
    if (r->cancelled) finish(r);
}

// Works on a copy: sequences started meanwhile have had their first step and wait for the next
// frame; those ended meanwhile are skipped.
void Engine::runSequences() {
    auto list = sequences_;
    for (auto& r : list) {
        if (r->finished) continue;
        // Disabling just the component lets its sequences run on; they end once the object is
        // inactive or the owner is gone.
        if (r->ownerToken.expired() || !r->owner->isActiveAndEnabled()) {
            // Ended by hiding or destroying; normally already done by deactivation.
            if (r->ownerToken.expired() || !r->owner->gameObject().activeInHierarchy()) {
                finish(r);
                continue;
            }
        }
        bool go = false;
        // A condition that throws ends its sequence, or it could throw and be logged again each
        // frame.
        if (!guarded("sequence wait condition", [&] { go = ready(*r); })) {
            finish(r);
            continue;
        }
        if (go) resume(r);
    }
}

// --- handles and awaitables ----------------------------------------------------------

void SequenceHandle::cancel() {
    auto s = state_.lock();
    if (!s) return;
    if (auto* e = Engine::instance()) e->cancel(s);
}

bool SequenceHandle::running() const {
    auto s = state_.lock();
    return s && !s->finished && !s->cancelled;
}

// The error is copied and the parent's link cut before destroy() frees the child's promise, so
// leafOf() cannot follow a dead handle. The rethrow lands at the parent's co_await, where the
// parent can catch it.
void Sequence::ChildAwaiter::await_resume() {
    if (!child) return;
    auto parent = child.promise().continuation;
    auto err = child.promise().error;
    parent.promise().child = {};
    parent.promise().kind = WaitKind::None;
    child.destroy();
    if (err) std::rethrow_exception(err);
}

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    auto& e = Engine::get();
    p.kind = Sequence::WaitKind::Seconds;
    p.sinceFrame = e.frameCount();
    // The deadline is in game time, so it follows the dt given to frame().
    p.until = e.timeExact() + seconds;
}

void WaitCondition::await_suspend(Sequence::Handle h) {
    auto& p = h.promise();
    p.kind = Sequence::WaitKind::Condition;
    p.sinceFrame = Engine::get().frameCount();
    p.condition = std::move(condition);
}

void WaitFrame::await_suspend(Sequence::Handle h) const {
    auto& p = h.promise();
    p.kind = Sequence::WaitKind::Frame;
    p.sinceFrame = Engine::get().frameCount();
}

} // namespace engine
