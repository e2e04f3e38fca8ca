// Lifecycle order, activation, destruction and handles of nodes and behaviours.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;

// The journal the hooks below append to. It outlives a single test, so the fixture empties it
// first, and tests clear it between phases so that an expectation covers just the calls made
// since.
std::vector<std::string> g_calls;

// Turns hook calls into strings of the form label.hook, so the order of a whole frame can be
// compared as one vector.
class Recorder : public Behaviour {
public:
    std::string label = "r";
    void awake() override { g_calls.push_back(label + ".awake"); }
    void onEnable() override { g_calls.push_back(label + ".onEnable"); }
    void start() override { g_calls.push_back(label + ".start"); }
    void update() override { g_calls.push_back(label + ".update"); }
    void fixedUpdate() override { g_calls.push_back(label + ".fixedUpdate"); }
    void lateUpdate() override { g_calls.push_back(label + ".lateUpdate"); }
    void onDisable() override { g_calls.push_back(label + ".onDisable"); }
    void onDestroy() override { g_calls.push_back(label + ".onDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    Engine engine;
    // Must stay below engine: members are initialised in declaration order, and this initialiser
    // already calls into the engine.
    Scene& scene = engine.scenes().createScene("Test");
};

TEST_F(LifecycleTest, FirstFrameRunsHooksInFrameOrder) {
    auto* r = scene.createNode("A")->addComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.awake", "r.onEnable"}));
    g_calls.clear();
    engine.frame(0.02f);  // exactly one fixed step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.start", "r.fixedUpdate", "r.update", "r.lateUpdate"}));
    g_calls.clear();
    engine.destroy(&r->node());
    EXPECT_TRUE(g_calls.empty()) << "destruction waits for the end of the frame";
    // A frame of zero length has no time for a fixed step, so fixedUpdate is absent, yet the node
    // still gets its update and lateUpdate before onDisable and onDestroy end it.
    engine.frame(0.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.update", "r.lateUpdate", "r.onDisable", "r.onDestroy"}));
}

TEST_F(LifecycleTest, InactiveNodeIsNotAwakenedUntilActivated) {
    SceneNode* parent = scene.createNode("P");
    // Switched off before the child exists, so the component is added under an inactive ancestor
    // and its awake is held back.
    parent->setActive(false);
    SceneNode* child = parent->createChild("C");
    child->addComponent<Recorder>();
    engine.frame(0.02f);
    EXPECT_TRUE(g_calls.empty());
    // Waking happens inside setActive, with no frame in between. That is also why start is missing
    // from the expected calls.
    parent->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.awake", "r.onEnable"}));
    g_calls.clear();
    parent->setActive(false);
    parent->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.onDisable", "r.onEnable"})) << "awake runs only once";
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdateButStaysAwake) {
    auto* r = scene.createNode("A")->addComponent<Recorder>();
    r->setEnabled(false);
    // Drops awake, onEnable and onDisable, leaving the journal empty for the frame that follows.
    g_calls.clear();
    engine.frame(0.01f);
    EXPECT_TRUE(g_calls.empty());
    r->setEnabled(true);
    // The two frames of 0.01 add up to one fixed step of 0.02, so fixedUpdate falls into this one.
    // start also comes now, because the behaviour was disabled before its first frame.
    engine.frame(0.01f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.onEnable", "r.start", "r.fixedUpdate", "r.update", "r.lateUpdate"}));
}

TEST_F(LifecycleTest, HandleToDestroyedObjectReadsAbsent) {
    SceneNode* n = scene.createNode("A");
    Ref<SceneNode> node(n);
    Ref<Recorder> rec(n->addComponent<Recorder>());
    EXPECT_TRUE(node && rec);
    // Destroying the node takes its components along, so the handle to the Recorder must read
    // absent too.
    engine.destroyImmediate(n);
    EXPECT_FALSE(node);
    EXPECT_FALSE(rec);
    EXPECT_EQ(rec.get(), nullptr);
    // A new object in the reused slot is not mistaken for the old one.
    SceneNode* other = scene.createNode("B");
    EXPECT_FALSE(node);
    EXPECT_TRUE(Ref<SceneNode>(other));
}

TEST_F(LifecycleTest, DestroyInsideUpdateIsSafe) {
    struct SelfDestroyer : Behaviour {
        // Only queues the node, so the behaviour whose update is running stays valid until the
        // frame ends.
        void update() override { rv::engine().destroy(&node()); }
    };
    scene.createNode("A")->addComponent<SelfDestroyer>();
    scene.createNode("B")->addComponent<Recorder>();
    engine.frame(0.01f);
    // A second frame shows that updating goes on normally once the destroyed node has left the
    // scene.
    engine.frame(0.01f);
    EXPECT_EQ(scene.roots().size(), 1u);
    EXPECT_EQ(scene.roots()[0]->name, "B");
}

TEST_F(LifecycleTest, WorldTransformFollowsParent) {
    SceneNode* p = scene.createNode("P");
    SceneNode* c = p->createChild("C");
    p->setPosition({10, 0, 0});
    p->setEulerAngles({0, 90, 0});
    // A yaw of 90 degrees turns the local offset (0, 0, 1) into (1, 0, 0) in the world, and the
    // parent's x of 10 makes it 11.
    c->setLocalPosition({0, 0, 1});
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 11, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    c->setParent(nullptr);
    EXPECT_NEAR(c->position().x, 11, 1e-4) << "world position stays when re-parented";
    Vec3 e = p->eulerAngles();
    EXPECT_NEAR(e.y, 90, 1e-3);
}

} // namespace

namespace {

// Destroys something of its own with destroyImmediate from its update, then goes on using
// itself, as a script that "cleans up" and then logs would.
class SelfDestroyer : public rv::Behaviour {
public:
    // Picks what update destroys. ItsParent needs a node that has a parent, since the result of
    // parent() is passed on unchecked.
    enum class What { Itself, ItsNode, ItsParent } what = What::Itself;
    int updates = 0;
    void update() override {
        rv::Object* target = this;
        if (what == What::ItsNode) target = &node();
        if (what == What::ItsParent) target = node().parent();
        rv::engine().destroyImmediate(target);
        ++updates;  // still alive: the destruction waits for the end of the frame
        // Reads the node after the destroy call, so this entry proves that both the behaviour and
        // its node were still usable.
        g_calls.push_back(node().name + ".after");
    }
};

TEST_F(LifecycleTest, DestroyImmediateOfWhatIsRunningWaitsForTheEndOfTheFrame) {
    using What = SelfDestroyer::What;
    for (What what : {What::Itself, What::ItsNode, What::ItsParent}) {
        SCOPED_TRACE(static_cast<int>(what));
        g_calls.clear();
        // Emptied for each case, so the line checked below must come from this case's frame.
        Log::clear();
        SceneNode* parent = scene.createNode("Parent");
        SceneNode* node = parent->createChild("Child");
        Ref<SelfDestroyer> d = node->addComponent<SelfDestroyer>();
        d->what = what;
        Ref<SceneNode> parentRef(parent), nodeRef(node);
        engine.frame(0.02f);
        EXPECT_EQ(g_calls, std::vector<std::string>{"Child.after"});
        EXPECT_FALSE(d) << "gone at the end of the frame";
        // Destruction reaches downwards: removing the behaviour spares its node, removing the node
        // spares the parent, and removing the parent takes all three.
        EXPECT_EQ(bool(nodeRef), what == What::Itself);
        EXPECT_EQ(bool(parentRef), what != What::ItsParent);
        ASSERT_FALSE(Log::lines().empty());
        EXPECT_NE(Log::lines().back().find("call destroy"), std::string::npos) << Log::lines().back();
        // Two of the three cases leave the parent standing, and it has to go before the next round
        // creates another of the same name.
        if (parentRef) engine.destroyImmediate(parentRef.get());
    }
    // Outside a running behaviour it destroys at once, as before.
    SceneNode* other = scene.createNode("Other");
    Ref<SceneNode> otherRef(other);
    engine.destroyImmediate(other);
    EXPECT_FALSE(otherRef);
}

}  // namespace
