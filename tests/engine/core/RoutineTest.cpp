// Routines and invokes under time scale 1 and 0, and their end with the owner.
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;

// Test component whose routines append to trace, so a test can check both which waits ended and in
// what order.
class Stepper : public Behaviour {
public:
    std::vector<std::string> trace;
    int ticks = 0;
    void Tick() { ++ticks; }
    Routine WaitScaled() {
        trace.push_back("begin");
        co_await waitSeconds(0.5);
        trace.push_back("scaled");
    }
    Routine WaitReal() {
        co_await waitRealSeconds(0.5);
        trace.push_back("real");
    }
    Routine Frames() {
        co_await nextFrame();
        trace.push_back("frame1");
        co_await nextFrame();
        trace.push_back("frame2");
    }
    Routine Fixed() {
        co_await nextFixedStep();
        trace.push_back("fixed");
    }
    Routine StopsItself() {
        trace.push_back("a");
        co_await nextFrame();
        // Called while this very routine is on the stack: the body keeps running after the call
        // and reaches the next co_await, and must not be resumed from there.
        stopAllRoutines();
        co_await nextFrame();
        trace.push_back("never");
    }
};

// The names given here are what startRoutine("WaitScaled") and invoke("Tick") look up. The other
// routines are not registered, so tests start them by calling the method and passing on the
// returned Routine.
RV_REFLECT(Stepper) {
    c.op("Tick", &Stepper::Tick);
    c.routine("WaitScaled", &Stepper::WaitScaled);
}

class RoutineTest : public ::testing::Test {
protected:
    // Must stay the first member: scene is initialised from engine and s from scene, in the order
    // of declaration.
    Engine engine;
    Scene& scene = engine.scenes().createScene("Test");
    Stepper* s = scene.createNode("S")->addComponent<Stepper>();
    void run(int frames, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i) engine.frame(dt);
    }
};

TEST_F(RoutineTest, RunsAtOnceUpToFirstWaitThenWaitsScaledTime) {
    s->startRoutine(s->WaitScaled());
    EXPECT_EQ(s->trace, (std::vector<std::string>{"begin"}));
    // Four frames of 0.1 s make 0.4 s, short of the 0.5 s wait; the fifth frame reaches it.
    run(4);
    EXPECT_EQ(s->trace.size(), 1u);
    run(1);
    EXPECT_EQ(s->trace.back(), "scaled");
    EXPECT_EQ(s->runningRoutineCount(), 0u);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
    engine.time.timeScale = 0;
    s->startRoutine(s->WaitScaled());
    s->startRoutine(s->WaitReal());
    // One real second passes here while scaled time stands still, so the real wait ends and the
    // scaled one keeps its full 0.5 s. That is why "scaled" comes after the six frames that
    // follow.
    run(10);
    EXPECT_EQ(s->trace, (std::vector<std::string>{"begin", "real"}));
    engine.time.timeScale = 1;
    run(6);
    EXPECT_EQ(s->trace.back(), "scaled");
}

TEST_F(RoutineTest, FrameAndFixedStepWaits) {
    s->startRoutine(s->Frames());
    s->startRoutine(s->Fixed());
    run(1, 0.01f);  // half a fixed step: no physics step yet
    EXPECT_EQ(s->trace, (std::vector<std::string>{"frame1"}));
    run(1, 0.01f);
    // The second frame completes the fixed step (0.02 s in sum). "fixed" comes before "frame2"
    // although Frames was started first, so waits for the physics step resume earlier in a frame
    // than waits for the next frame.
    EXPECT_EQ(s->trace, (std::vector<std::string>{"frame1", "fixed", "frame2"}));
}

TEST_F(RoutineTest, DeactivationAndDestructionEndRoutines) {
    s->startRoutine(s->WaitScaled());
    // Deactivation ends the routine instead of pausing it: reactivating the node and running a
    // full second does not bring "scaled".
    s->node().setActive(false);
    EXPECT_EQ(s->runningRoutineCount(), 0u);
    s->node().setActive(true);
    run(10);
    EXPECT_EQ(s->trace, (std::vector<std::string>{"begin"}));

    // Started anew so that the node is destroyed while a routine is still suspended in its wait.
    s->startRoutine(s->WaitScaled());
    engine.destroyImmediate(&s->node());
    run(10);  // no crash, nothing resumes a freed frame
}

TEST_F(RoutineTest, StoppingFromInsideTheRoutineIsSafe) {
    s->startRoutine(s->StopsItself());
    run(5);
    EXPECT_EQ(s->trace, (std::vector<std::string>{"a"}));
}

TEST_F(RoutineTest, StartByNameAndUnknownName) {
    EXPECT_TRUE(s->startRoutine("WaitScaled"));
    // An unknown name is reported by the return value and leaves the trace as it was.
    EXPECT_FALSE(s->startRoutine("Missing"));
    EXPECT_EQ(s->trace, (std::vector<std::string>{"begin"}));
    s->stopRoutine("WaitScaled");
    run(10);
    EXPECT_EQ(s->trace.size(), 1u);
}

TEST_F(RoutineTest, InvokeRepeatingFollowsScaledTimeAndPausesAtZero) {
    // First call after 0.25 s, then one every 0.5 s, so calls fall due at 0.25, 0.75, 1.25 and
    // 1.75 s of scaled time.
    s->invokeRepeating("Tick", 0.25f, 0.5f);
    run(2);  // t = 0.2
    EXPECT_EQ(s->ticks, 0);
    run(1);  // 0.3
    EXPECT_EQ(s->ticks, 1);
    run(5);  // 0.8
    EXPECT_EQ(s->ticks, 2);
    engine.time.timeScale = 0;
    // Two real seconds add nothing to the scaled clock, which stays at 0.8. The next call is still
    // due at 1.25 and no missed calls are made up later.
    run(20);
    EXPECT_EQ(s->ticks, 2);
    engine.time.timeScale = 1;
    run(5);  // 1.3
    EXPECT_EQ(s->ticks, 3);
    EXPECT_TRUE(s->isInvoking("Tick"));
    s->cancelInvoke("Tick");
    // Scaled time goes from 1.3 to 2.3 and would pass the call due at 1.75 if it had not been
    // cancelled.
    run(10);
    EXPECT_EQ(s->ticks, 3);
    EXPECT_FALSE(s->isInvoking("Tick"));

    s->invoke("Tick", 0.1f);
    run(2);
    EXPECT_EQ(s->ticks, 4);
    run(10);
    EXPECT_EQ(s->ticks, 4) << "a plain invoke fires once";
}

TEST_F(RoutineTest, AFramesStepIsCappedAtTheMaximumAndScaled) {
    // The expected step is min(real, maximum) * timeScale, with the cap applied before the scale:
    // 2.0 s at scale 0.5 is first cut to 1/3 and then halved to 1/6.
    const struct {
        float real, timeScale, maximum, expected;
    } rows[] = {
        {0.1f, 1, 1.0f / 3.0f, 0.1f},
        {2.0f, 1, 1.0f / 3.0f, 1.0f / 3.0f},  // a long frame (a stall, a breakpoint)
        {2.0f, 0.5f, 1.0f / 3.0f, 1.0f / 6.0f},
        {0.5f, 1, 0.25f, 0.25f},
        {2.0f, 0, 1.0f / 3.0f, 0.0f},
    };
    for (const auto& row : rows) {
        engine.time.timeScale = row.timeScale;
        engine.time.maximumDeltaTime = row.maximum;
        // The clock runs on from row to row, so each row checks how far it moved and not its
        // absolute value.
        const double before = engine.time.time;
        engine.frame(row.real);
        EXPECT_FLOAT_EQ(engine.time.deltaTime, row.expected) << row.real << " s at scale " << row.timeScale;
        EXPECT_NEAR(engine.time.time - before, row.expected, 1e-6);
    }
}

TEST_F(RoutineTest, SmoothDeltaIsRunningAverage) {
    for (int i = 0; i < 10; ++i) engine.frame(0.01f);
    engine.frame(0.11f);
    // 0.02 is the mean of the last ten frames, (9 * 0.01 + 0.11) / 10, and equally a blend of 0.9
    // old and 0.1 new. A mean over all eleven frames would be about 0.0191 and fail.
    EXPECT_NEAR(engine.time.smoothDeltaTime, 0.02f, 1e-5);
}

} // namespace

namespace {
class PredicateWaiter : public rv::Behaviour {
public:
    bool flag = false;
    int resumed = 0;
    rv::Routine Wait() {
        auto owned = std::make_shared<int>(7);  // the predicate owns state with a destructor
        // Named first: g++ 12 destroys owning temporaries of a co_await expression twice.
        auto ready = rv::waitUntil([owned, this] { return flag && *owned == 7; });
        co_await ready;
        ++resumed;
    }
};
} // namespace

TEST(RoutinePredicate, OwningPredicateSurvivesTheWait) {
    rv::Engine engine;
    auto* w = engine.scenes().createScene("T").createNode("W")->addComponent<PredicateWaiter>();
    w->startRoutine(w->Wait());
    // The predicate is false on this frame and true on the next, so its captured state has to stay
    // alive across at least one frame in which the wait goes on.
    engine.frame(0.01f);
    EXPECT_EQ(w->resumed, 0);
    w->flag = true;
    engine.frame(0.01f);
    EXPECT_EQ(w->resumed, 1);
}
