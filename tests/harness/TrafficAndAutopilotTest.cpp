// Cruising traffic and the autopilot on the real vehicle physics, at the frame rates a window
// gives (frames that do not line up with the physics step).
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "harness/Autopilot.h"
#include "game/vehicle/TrafficFollower.h"
#include "game/vehicle/VehicleController.h"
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

TEST_F(FlowPhysicsTest, TrafficCarCoversItsWaypointLoop) {
    // Rows: frame time, and whether the scene gave the car a kinematic body of its own (as
    // the parked traffic has) before the controller took it.
    struct Row {
        float dt;
        bool kinematicBody;
    };
    const Row rows[] = {{1.0f / 60, false}, {1.0f / 144, false}, {1.0f / 30, false}, {1.0f / 60, true}};
    // The sides are 120 m along x and 140 m along z, so one round is 2 * (120 + 140) = 520 m.
    const Vec3 corners[] = {{-860, 0, 50}, {-740, 0, 50}, {-740, 0, -90}, {-860, 0, -90}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "dt " << row.dt << (row.kinematicBody ? " kinematic" : ""));
        std::vector<Ref<SceneNode>> loop;
        for (const Vec3& c : corners) {
            SceneNode* wp = scene.createNode("Waypoint");
            wp->setPosition(c);
            loop.emplace_back(wp);
        }
        SceneNode* car = scene.createNode("TrafficCar");
        // The car starts on the last corner and heads for the first. Reaching index 1 for the
        // second time takes 140 + 120 + 140 + 120 + 140 = 660 m, and 70 s at 40 km/h (11.1 m/s)
        // allows about 778 m.
        car->setPosition({-860, 0.3f, -90});
        // The body has to be added before the controller, so that the controller finds one already
        // there.
        if (row.kinematicBody) car->addComponent<Rigidbody>()->setKinematic(true);
        auto* v = car->addComponent<VehicleController>();
        auto* follower = car->addComponent<TrafficFollower>();
        follower->waypoints = loop;
        follower->speedKmh = 40;
        // Seeded with the starting index, so that only changes of waypoint are appended.
        std::vector<int> visited{0};
        float nearest[4] = {1e9f, 1e9f, 1e9f, 1e9f};
        float travelled = 0;
        Vec3 last = car->position();
        for (int i = 0, n = static_cast<int>(70 / row.dt); i < n; ++i) {
            engine.frame(row.dt);
            if (visited.back() != follower->currentWaypoint) visited.push_back(follower->currentWaypoint);
            for (int w = 0; w < 4; ++w) {
                Vec3 d = car->position() - corners[w];
                // Height is left out, because the car rides above corners that lie at y = 0.
                nearest[w] = std::min(nearest[w], std::hypot(d.x, d.z));
            }
            // Summing the movement of each frame measures the path really driven, including the
            // curves at the corners.
            travelled += glm::length(car->position() - last);
            last = car->position();
        }
        EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 0, 1})) << "once round and on again";
        for (int w = 0; w < 4; ++w) EXPECT_LT(nearest[w], follower->reachRadius + 2) << "corner " << w;
        EXPECT_GT(travelled, 560.0f) << "the 520 m loop and more";
        EXPECT_GT(v->currentSpeed, 20.0f);
        // Car and waypoints go before the next row, so that each row has the ground to itself.
        engine.destroyImmediate(car);
        for (auto& wp : loop) engine.destroyImmediate(wp.get());
    }
}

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
