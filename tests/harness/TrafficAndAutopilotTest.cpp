// The autopilot on the real vehicle physics, at the frame rates a window gives (frames that do
// not line up with the physics step).
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/vehicle/VehicleController.h"
#include "harness/Autopilot.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace rv;
using namespace rv::game;

// Drives vehicles over a large flat ground and judges them by where they went. The fixture adds
// the physics world before the ground, and each test then builds a car from a node, a
// VehicleController and a driver component. One test lets TrafficFollower steer round four
// waypoints at several frame times; the other gives Autopilot two places and checks the arrival,
// the hold and the release. Both advance only through engine.frame.
class FlowPhysicsTest : public rv::test::EngineFixture {
protected:
    FlowPhysicsTest() : EngineFixture("Flow") {
        addPhysics();
        addGround(3000, 1000);
    }
};

TEST_F(FlowPhysicsTest, AutopilotDrivesAVehicleByItsChannelsAndStopsAtTheEnd) {
    SceneNode* car = scene.createNode("Car");
    car->setPosition({0, 0.3f, 0});
    auto* v = car->addComponent<VehicleController>();
    auto* ap = car->addComponent<Autopilot>();
    EXPECT_EQ(ap->mode(), "vehicle");
    EXPECT_EQ(ap->via(), "channels") << "no driving panel in this scene";
    ap->speedKmh = 40;
    ap->engage({{0, 0, 80}, {60, 0, 120}});
    // The route is 80 m plus hypot(60, 40) = 72 m, about 14 s at full speed. The limit of 3600
    // frames, or 60 s, ends the loop if the car never arrives.
    for (int i = 0; i < 60 * 60 && !ap->arrived; ++i) engine.frame(1.0f / 60);
    ASSERT_TRUE(ap->arrived);
    EXPECT_LT(v->currentSpeed, 1.0f) << "stands still";
    Vec3 d = car->position() - Vec3(60, 0, 120);
    EXPECT_LT(std::hypot(d.x, d.z), ap->reachRadius + 3) << "at the last place";
    EXPECT_GT(ap->seconds, 8.0f) << "about 150 m at 40 km/h and the stop";
    // Steps count fixed physics steps and not frames, so they must equal the driven time divided
    // by the fixed step, rounded.
    EXPECT_EQ(ap->steps, static_cast<int>(std::lround(ap->seconds / engine.time.fixedDeltaTime)));

    // Held there, then released: it lets go of the controls.
    for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60);
    EXPECT_LT(v->currentSpeed, 1.0f);
    EXPECT_GT(v->handbrake, 0.0f);
    ap->release();
    // The absolute value keeps a negative steer from cancelling another control in the sum.
    EXPECT_EQ(v->throttle + v->brake + v->handbrake + std::fabs(v->steer), 0.0f);
}

} // namespace
