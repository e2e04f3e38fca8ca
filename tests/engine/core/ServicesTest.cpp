// Service slots on the engine: the registered default is made on first use, a test's double
// replaces it on its own engine and dies with that engine; signals drop destroyed subscribers.
#include "engine/core/Engine.h"
#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rv {
namespace {

// The numbers tell the implementations apart: 1 comes from the registered default, 2 from the
// double.
struct Greeter {
    virtual ~Greeter() = default;
    virtual int greet() { return 1; }
};
struct Unregistered {};

// Counts the living doubles, which shows when an engine lets go of the one it was given.
int greetersAlive = 0;
struct CountedGreeter : Greeter {
    CountedGreeter() { ++greetersAlive; }
    ~CountedGreeter() override { --greetersAlive; }
    int greet() override { return 2; }
};

// Initialised before main runs, so the factory is known before a test creates an engine. The
// variable exists for the sake of the call that sets it.
const bool registered = registerDefaultService<Greeter>([](Engine&) { return std::make_shared<Greeter>(); });

TEST(Services, DefaultThenDoubleThenDefaultAgain) {
    Engine engine;
    Greeter* first = engine.service<Greeter>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->greet(), 1);
    EXPECT_EQ(engine.service<Greeter>(), first) << "the default is made once and kept";
    engine.setService<Greeter>(std::make_shared<CountedGreeter>());
    EXPECT_EQ(engine.service<Greeter>()->greet(), 2);
    // Null empties the slot, and the next request makes a default again instead of returning null.
    engine.setService<Greeter>(nullptr);
    EXPECT_EQ(engine.service<Greeter>()->greet(), 1);
    // Without a registered default and without a double, null is the answer callers must be ready
    // for.
    EXPECT_EQ(engine.service<Unregistered>(), nullptr);
}

TEST(Services, ADoubleLivesAndDiesWithItsEngine) {
    {
        Engine outer;
        {
            Engine inner;
            inner.setService<Greeter>(std::make_shared<CountedGreeter>());
            EXPECT_EQ(greetersAlive, 1);
            EXPECT_EQ(outer.service<Greeter>()->greet(), 1) << "another engine keeps its own";
        }
        // The shared pointer was handed over as a temporary, so the engine held the last owner and
        // the double went with it.
        EXPECT_EQ(greetersAlive, 0);
        EXPECT_EQ(outer.service<Greeter>()->greet(), 1);
    }
    Engine fresh;
    EXPECT_EQ(fresh.service<Greeter>()->greet(), 1);
}

TEST(Services, SignalsSkipDestroyedSubscribers) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("S");
    SceneNode* a = scene.createNode("A");
    SceneNode* b = scene.createNode("B");
    Signal<int> signal;
    std::vector<std::string> heard;
    signal.subscribe(*a, [&](int v) { heard.push_back("a" + std::to_string(v)); });
    signal.subscribe(*b, [&](int v) { heard.push_back("b" + std::to_string(v)); });
    signal.emit(1);
    // Nobody unsubscribes a: its subscription ends because the node it was tied to is gone, so the
    // second emit reaches b alone.
    engine.destroyImmediate(a);
    signal.emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "b2"}));
}

} // namespace
} // namespace rv
