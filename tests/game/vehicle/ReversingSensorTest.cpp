// The reversing aids on the physics: the sensors read the metres to a wall behind while in
// reverse (and nothing otherwise), the beeps quicken as it nears, and the rear view shows in
// every camera view while in reverse.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/ReversingSensor.h"
#include "game/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

class ReversingSensorTest : public rv::test::EngineFixture {
protected:
    ReversingSensorTest() : EngineFixture("Dock") {
        step = 0.02f;
        addPhysics();
        addGround();
        SceneNode* t = scene.createNode("Truck");
        t->setPosition({0, 0.3f, 0});
        truck = t->addComponent<VehicleController>();
        truck->vehicleType = "truck";
        sensor = t->addComponent<ReversingSensor>();
    }
    // The truck's rear, metres along its own z (its preset is applied by its first frame).
    float rear() const { return truck->tuning.chassisCenter.z - truck->tuning.chassisSize.z * 0.5f; }
    void wallAt(float z) {
        SceneNode* wall = scene.createNode("DockWall");
        wall->setPosition({0, 1, z - 0.5f});
        wall->addComponent<BoxCollider>()->setSize({8, 2, 1});
    }
    VehicleController* truck = nullptr;
    ReversingSensor* sensor = nullptr;
};

TEST_F(ReversingSensorTest, ReadsTheWallBehindOnlyInReverseAndBeepsFasterAsItNears) {
    truck->controlEnabled = true;
    runSeconds(0.1f);
    wallAt(truck->node().position().z + rear() - 5);
    runSeconds(0.1f);
    EXPECT_EQ(sensor->nearest, -1) << "driving forwards the sensors are quiet";
    truck->gear = -1;
    runSeconds(0.04f);
    EXPECT_NEAR(sensor->nearest, 5, 0.3f);
    float at5 = sensor->beepSeconds();
    struct Row {
        float metres;
    };
    float before = at5;
    for (Row r : {Row{3}, Row{1}, Row{0.3f}}) {
        sensor->nearest = r.metres;
        EXPECT_LT(sensor->beepSeconds(), before) << "nearer at " << r.metres << " m, quicker";
        before = sensor->beepSeconds();
    }
    sensor->nearest = -1;
    EXPECT_FLOAT_EQ(sensor->beepSeconds(), sensor->slowBeepSeconds) << "nothing in range: the plain reversing beep";
}

TEST_F(ReversingSensorTest, RearViewShowsInEveryViewWhileInReverse) {
    auto* rig = scene.createNode("Rig")->addComponent<ChaseCamera>();
    SceneNode* mirror = scene.createNode("MirrorRear");
    mirror->setActive(false);
    rig->mirrorRear = mirror;
    rig->SetTarget(&truck->node());
    truck->controlEnabled = true;
    runSeconds(0.1f);
    EXPECT_FALSE(mirror->activeSelf()) << "chase view, driving forwards: no rear view";
    truck->gear = -1;
    runSeconds(0.04f);
    EXPECT_TRUE(mirror->activeSelf()) << "in reverse the rear view shows";
    truck->gear = 1;
    runSeconds(0.04f);
    EXPECT_FALSE(mirror->activeSelf());
}

}  // namespace
