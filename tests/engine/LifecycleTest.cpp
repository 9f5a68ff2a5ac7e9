/*
 * Records the calls that components receive while objects are made, shown, hidden, copied and
 * destroyed, and compares their order with the expected one. Journal components append to one
 * vector shared by the whole test, so the order across objects shows as well as the order within
 * one. Calls that belong to a frame, such as start and update, come when a test runs advance();
 * awake, enable, disable and destroy follow directly from the call that causes them, or from the
 * end of a SceneBuild.
 */
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {
// Writes each lifecycle call into a shared journal as "name:call".
struct Journal : ComponentBase<Journal> {
    std::vector<std::string>* out = nullptr;
    std::string tag;
    Ref<GameObject> target; // references that instantiate must remap
    Ref<Journal> peer;
    void note(const char* what) {
        // The pointer is still null while addComponent runs awake and enable on an active object,
        // so those calls go unrecorded unless the awake is deferred.
        if (out) out->push_back(tag + ":" + what);
    }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    // Runs on the copy's component: a reference to something inside the copied subtree moves to
    // its counterpart, one to something outside stays as it was.
    void remapReferences(const CloneMap& m) override {
        target.remap(m);
        peer.remap(m);
    }
};

struct Ticker : ComponentBase<Ticker> {
    int frames = 0, steps = 0;
    void update() override { ++frames; }
    void fixedUpdate() override { ++steps; }
};

struct Thrower : ComponentBase<Thrower> {
    void update() override { throw std::runtime_error("boom in update"); }
};
} // namespace

class Lifecycle : public EngineFixture {
  protected:
    std::vector<std::string> j; // the journal; outlives the scene
};

TEST_F(Lifecycle, CallsArriveInOrderAndHiddenParentSuppressesChildren) {
    auto root = make("root");
    auto child = make("child", root.get());
    auto& jr = root->addComponent<Journal>();
    jr.out = &j, jr.tag = "root";
    auto& jc = child->addComponent<Journal>();
    jc.out = &j, jc.tag = "child";
    // addComponent on an active object: awake and enable at once (fields set later miss awake).
    EXPECT_TRUE(j.empty());
    advance(1.0 / 60);
    // start waits for the first frame after the component was added, and the parent gets it before
    // the child.
    EXPECT_EQ(j, (std::vector<std::string>{"root:start", "child:start"}));

    j.clear();
    root->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    child->setActive(false); // already inactive in hierarchy: no call
    root->setActive(true);   // child stays hidden
    child->setActive(true);
    // Hiding the root disables the child as well, parent first. Showing the root again does not
    // enable the child, because its own flag was cleared meanwhile; its enable comes from its own
    // setActive(true).
    EXPECT_EQ(j, (std::vector<std::string>{"root:disable", "child:disable", "root:enable",
                                           "child:enable"}));

    j.clear();
    Ref<GameObject> ref(child.get());
    Ref<Journal> cref(&jc);
    root->destroy();
    // Destruction runs the other way round from hiding: children go before their parent, and each
    // object is disabled just before it is destroyed.
    EXPECT_EQ(j, (std::vector<std::string>{"child:disable", "child:destroy", "root:disable",
                                           "root:destroy"}));
    // The local shared pointers still hold both objects, so an empty Ref here means destroyed, not
    // merely freed.
    EXPECT_FALSE(ref);
    EXPECT_EQ(cref.get(), nullptr);
    EXPECT_TRUE(scene().roots().empty());
}

TEST_F(Lifecycle, SceneBuildDefersAwakeUntilFieldsAreSet) {
    std::shared_ptr<GameObject> o;
    {
        Engine::SceneBuild build;
        o = make("o");
        auto& c = o->addComponent<Journal>();
        EXPECT_TRUE(j.empty());
        c.out = &j, c.tag = "o";
    }
    // Leaving the block ran the held-back calls, now with out and tag set. There is no start yet,
    // since no frame has passed.
    EXPECT_EQ(j, (std::vector<std::string>{"o:awake", "o:enable"}));
}

TEST_F(Lifecycle, HiddenObjectAwakesOnFirstShow) {
    auto o = make("o");
    o->setActive(false);
    auto& c = o->addComponent<Journal>();
    c.out = &j, c.tag = "o";
    advance(0.1);
    // Frames that pass while the object is hidden bring no awake and no start either.
    EXPECT_TRUE(j.empty());
    o->setActive(true);
    advance(1.0 / 60);
    EXPECT_EQ(j, (std::vector<std::string>{"o:awake", "o:enable", "o:start"}));
}

TEST_F(Lifecycle, FixedStepsFollowGameTime) {
    auto o = make("o");
    auto& t = o->addComponent<Ticker>();
    advance(1.0); // 60 frames, 50 fixed steps of 0.02 s
    EXPECT_EQ(t.frames, 60);
    EXPECT_EQ(t.steps, 50);
    EXPECT_NEAR(engine->time(), 1.0f, 1e-5);
}

TEST_F(Lifecycle, InstantiateCopiesSubtreeAndRemapsInnerReferences) {
    auto holder = make("holder");
    auto outside = make("outside");
    auto templ = make("tile", holder.get());
    auto label = make("label", templ.get());
    label->position = {3, 4, 0};
    // The two journals cross the border of the copied subtree in both fields: inner has its target
    // inside and its peer outside, outer has its target outside and its peer inside.
    auto& inner = templ->addComponent<Journal>();
    inner.out = &j, inner.tag = "copy";
    inner.target = Ref<GameObject>(label.get()); // inside: must follow the copy
    auto& outer = label->addComponent<Journal>();
    outer.target = Ref<GameObject>(outside.get()); // outside: must stay
    outer.peer = &inner;
    auto& holderJournal = holder->addComponent<Journal>();
    inner.peer = &holderJournal;
    // A hidden template gives a hidden copy. The copy's out points at the same journal, so any
    // early awake would be recorded; the clear below drops the template's own disable entry.
    templ->setActive(false);
    j.clear();

    auto copy = GameObject::instantiate(*templ, holder.get());
    EXPECT_TRUE(j.empty()) << "a hidden copy has not awoken";
    ASSERT_EQ(holder->children().back(), copy);
    GameObject* copiedLabel = copy->find("label");
    ASSERT_NE(copiedLabel, nullptr);
    EXPECT_NE(copiedLabel, label.get());
    EXPECT_EQ(copiedLabel->position, (Vec3{3, 4, 0}));
    EXPECT_EQ(copy->getComponent<Journal>()->target.get(), copiedLabel);
    EXPECT_EQ(copiedLabel->getComponent<Journal>()->target.get(), outside.get());
    EXPECT_EQ(copiedLabel->getComponent<Journal>()->peer.get(), copy->getComponent<Journal>());
    EXPECT_EQ(copy->getComponent<Journal>()->peer.get(), &holderJournal);

    copy->setActive(true);
    // Only the copied inner journal reports: out was never set on the label's journal, so its copy
    // stays silent.
    EXPECT_EQ(j, (std::vector<std::string>{"copy:awake", "copy:enable"}));
    // The template itself is untouched.
    EXPECT_EQ(inner.target.get(), label.get());
}

TEST_F(Lifecycle, ErrorInUpdateIsLoggedAndTheGameGoesOn) {
    auto o = make("o");
    o->addComponent<Thrower>();
    auto& t = o->addComponent<Ticker>();
    advance(3.0 / 60);
    // Ticker sits behind Thrower on the same object and still gets all three updates, so an error
    // ends just the handler that threw it.
    EXPECT_EQ(t.frames, 3);
    EXPECT_EQ(log.count(LogLevel::Exception, "boom in update"), 3);
    // The entry says where the error was caught.
    EXPECT_NE(log.entries().back().detail.find("update of"), std::string::npos);
    EXPECT_NE(log.entries().back().detail.find("Thrower on o"), std::string::npos)
        << log.entries().back().detail;
}

TEST_F(Lifecycle, ObjectMayDestroyItselfFromItsOwnHandler) {
    struct SelfDestruct : ComponentBase<SelfDestruct> {
        int* calls = nullptr;
        void update() override {
            ++*calls;
            gameObject().destroy();
            gameObject().name = "still valid memory until the frame ends";
        }
    };
    int calls = 0;
    auto o = make("o");
    o->addComponent<SelfDestruct>().calls = &calls;
    // Without this the test's own pointer would keep the object alive, and the write to its name
    // after destroy() would prove nothing.
    o.reset(); // only the scene holds it
    advance(3.0 / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene().find("o"), nullptr);
}
