// The camera rig on the physics: placed at once where a view wants it, pulled in before a wall,
// turned round while the vehicle backs up, and every view of the cycle outside the body.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

// Places the truck with its nose toward +z and the rig behind it, runs frames, then compares the
// rig's position with behind(), which is worked out from the truck alone.
class ChaseCameraTest : public rv::test::EngineFixture {
protected:
    ChaseCameraTest() : EngineFixture("Road") {
        step = 0.02f;
        addPhysics();
        addGround();
        SceneNode* t = scene.createNode("Truck");
        t->setPosition({0, 0.3f, 0});
        truck = t->addComponent<VehicleController>();
        truck->vehicleType = "truck";
        rig = scene.createNode("Rig")->addComponent<ChaseCamera>();
        rig->node().setPosition({0, 6, -10});
        rig->distance = rig->defaultDistance = 13;
        rig->height = rig->defaultHeight = 5;
        rig->SetTarget(t);
    }
    Vec3 camera() const { return rig->node().position(); }
    // The 13 and 5 repeat the distance and height given to the rig in the constructor, so they
    // must change together. For a truck at (0, 0.3, 0) facing +z this gives (0, 5.3, -13).
    Vec3 behind() const { return truck->node().position() - truck->node().forward() * 13.0f + Vec3(0, 5, 0); }
    VehicleController* truck = nullptr;
    ChaseCamera* rig = nullptr;
};

TEST_F(ChaseCameraTest, AStartOrAPlacedVehicleFindsTheCameraInPlace) {
    truck->node().setPosition({740, 0.3f, 0});  // a level's layout moves the truck before its first frame
    // A single frame has to cover the whole 740 m; a camera easing toward its place would still be
    // far off.
    engine.frame(0.02f);
    EXPECT_LT(glm::distance(camera(), behind()), 0.5f) << "no glide through the world at the start";
    runSeconds(1);
    truck->node().setPosition({-300, 0.3f, 50});
    engine.frame(0.02f);
    EXPECT_LT(glm::distance(camera(), behind()), 0.5f) << "a vehicle put elsewhere takes the camera along";
}

TEST_F(ChaseCameraTest, PullsInBeforeAWallAndLetsOutAgain) {
    runSeconds(0.5f);
    EXPECT_TRUE(rig->lineOfSightClear);
    SceneNode* wall = scene.createNode("HouseWall");
    wall->setPosition({0, 3, -8});
    auto* box = wall->addComponent<BoxCollider>();
    // Centred at z -8, the wall spans z -8.5 to -7.5 and reaches y 6, so it cuts the line to the
    // resting camera at z -13, y 5.3. The -7.5 in the checks is its face toward the truck.
    box->setSize({20, 6, 1});
    box->setLayer(ChaseCamera::kViewBlockerLayer);
    runSeconds(0.1f);
    EXPECT_FALSE(rig->lineOfSightClear);
    EXPECT_GT(camera().z, -7.5f) << "the camera stays in front of the wall";
    runSeconds(1);
    EXPECT_GT(camera().z, -7.5f);
    wall->setActive(false);
    runSeconds(2);
    EXPECT_TRUE(rig->lineOfSightClear);
    EXPECT_LT(glm::distance(camera(), behind()), 0.5f);
}

TEST_F(ChaseCameraTest, ViewBlockersTouchNothing) {
    SceneNode* crown = scene.createNode("TreeCrown");
    crown->setPosition({0, 1, 6});
    auto* box = crown->addComponent<BoxCollider>();
    // The box fills z 5.5 to 6.5 across the truck's straight path, so getting past z 10 means
    // going through it.
    box->setSize({4, 4, 1});
    box->setLayer(ChaseCamera::kViewBlockerLayer);
    truck->throttle = 1;
    runSeconds(4);
    EXPECT_GT(truck->node().position().z, 10) << "the truck drives through a view blocker";
}

TEST_F(ChaseCameraTest, BackingUpTurnsTheChaseViewsRound) {
    runSeconds(0.5f);
    EXPECT_LT(camera().z, truck->node().position().z - 10);
    auto* body = truck->node().getComponent<Rigidbody>();
    for (int i = 0; i < 150; ++i) {
        body->setVelocity({0, 0, -3});
        engine.frame(0.02f);
    }
    EXPECT_GT(camera().z, truck->node().position().z + 8) << "looking at what is behind the truck";
    // Backing up ends: within 2 s the camera is behind the truck again (a half turn must not
    // stall with the heading and its opposite cancelling out).
    for (int i = 0; i < 100; ++i) {
        body->setVelocity({0, 0, 0});
        engine.frame(0.02f);
    }
    EXPECT_LT(glm::distance(camera(), behind()), 1.5f) << "behind the truck 2 s after reversing";
}

TEST_F(ChaseCameraTest, AHalfTurnOfTheHeadingIsSwungWithinTwoSeconds) {
    // The view's heading exactly opposite the one it wants (as when backing up ends): mixing the
    // two as vectors cancels out and stalls; the swing must still be done within 2 s.
    runSeconds(0.5f);
    truck->node().setRotation(glm::angleAxis(glm::pi<float>(), Vec3(0, 1, 0)));
    runSeconds(2.0f);
    EXPECT_LT(glm::distance(camera(), behind()), 1.5f) << "behind the turned truck";
}

TEST_F(ChaseCameraTest, RoadsideCameraStandsAheadAndMovesOnOnceTheTruckHasPassed) {
    runSeconds(0.5f);
    for (int i = 0; i < 4; ++i) rig->NextView();
    ASSERT_EQ(rig->viewName(), "roadside");
    auto* body = truck->node().getComponent<Rigidbody>();
    float passedAt = 0;
    for (int i = 0; i < 500; ++i) {
        body->setVelocity({0, 0, 15});
        engine.frame(0.02f);
        float ahead = camera().z - truck->node().position().z;
        EXPECT_GT(ahead, -25) << "never left far behind the truck";
        if (ahead < 0 && passedAt == 0) passedAt = truck->node().position().z;
    }
    EXPECT_GT(passedAt, 0) << "the truck drove past the camera";
}

TEST_F(ChaseCameraTest, EveryViewOfTheCycleSitsOutsideTheBody) {
    runSeconds(0.5f);
    Vec3 half = truck->tuning.chassisSize * 0.5f;
    for (int step = 1; step <= 6; ++step) {
        rig->NextView();
        runSeconds(0.5f);
        // Undoing the truck's rotation and then its chassis centre puts the camera in the body's
        // own axes, so the half extents also fit a leaning truck.
        Vec3 local = glm::inverse(truck->node().rotation()) * (camera() - truck->node().position());
        local -= truck->tuning.chassisCenter;
        bool inside = std::fabs(local.x) < half.x && std::fabs(local.y) < half.y && std::fabs(local.z) < half.z;
        bool cabin = rig->viewMode == ChaseCamera::Cockpit;
        EXPECT_TRUE(cabin || !inside) << rig->viewName() << " sits inside the body";
        EXPECT_GT(camera().y, 0.5f) << rig->viewName() << " sits under the vehicle";
    }
    // Six presses must lead back to the starting view, so a cycle whose length does not divide six
    // fails here.
    EXPECT_EQ(rig->viewName(), "chase");
}

} // namespace
