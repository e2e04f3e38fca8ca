// A whole run on the physics, driven the way the harness drives it (operations by name, the
// input command): the player gets in, drives the truck for 5 s, gets out at speed (the truck
// rolls on), gets back in, stops, gets out at rest (the truck is switched off).
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/control/MobileButtons.h"
#include "game/control/OnFootController.h"
#include "game/control/PLayerToCarSwitcher.h"
#include "harness/HarnessCommands.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace rv;
using namespace rv::game;

class DrivingRun : public rv::test::EngineFixture {
protected:
    DrivingRun() : EngineFixture("Level") {
        engine.prefs().setInt("SelectedVehicle", 2);
        addPhysics();
        build();
    }

    void build() {
        addGround(3000, 3000);

        SceneNode* truckNode = scene.createNode("Truck");
        truckNode->setPosition({0, 0.3f, 0});
        truck = truckNode->addComponent<VehicleController>();
        truck->vehicleType = "loadedTruck";
        SceneNode* seat = truckNode->createChild("Seat");
        seat->setLocalPosition({-2.2f, 0, 2});  // the driver's door, outside the cab

        character = scene.createNode("Character");
        character->setPosition({-4, 0, 0});
        character->addComponent<OnFootController>();

        // Driving panel (hidden until the player gets in) and the on-foot panel.
        SceneNode* truckUI = scene.createNode("TruckUI");
        truckUI->setActive(false);
        SceneNode* characterUI = scene.createNode("CharacterUI");
        SceneNode* panelNode = scene.createNode("MobileButtons");
        panelNode->setActive(false);
        auto* mb = panelNode->addComponent<MobileButtons>();
        mb->gasButton = truckUI->createChild("Gas")->addComponent<TouchButton>();
        mb->brakeButton = truckUI->createChild("Brake")->addComponent<TouchButton>();
        mb->leftButton = truckUI->createChild("Left")->addComponent<TouchButton>();
        mb->rightButton = truckUI->createChild("Right")->addComponent<TouchButton>();
        panelNode->setActive(true);

        SceneNode* rig = scene.createNode("CameraRig");
        auto* cam = rig->addComponent<ChaseCamera>();
        cam->character = character;
        cam->SetTarget(truckNode);
        SceneNode* camNode = rig->createChild("Camera");

        SceneNode* switcherNode = scene.createNode("Switcher");
        switcherNode->setActive(false);
        switcher = switcherNode->addComponent<PLayerToCarSwitcher>();
        switcher->truckController = truck;
        switcher->chaseCamera = cam;
        switcher->cameraSettings = camNode;
        switcher->character = character;
        switcher->getOutPositionTruck = seat;
        switcher->truckUI = truckUI;
        switcher->characterUI = characterUI;
        switcherNode->setActive(true);
    }

    void call(const char* op) { ASSERT_EQ(callOperation(*switcher, op, {}), "") << op; }
    void input(const nlohmann::json& cmd) {
        nlohmann::json c = cmd;
        c["do"] = "input";
        (*findHarnessCommand("input"))(c);
    }

    VehicleController* truck = nullptr;
    SceneNode* character = nullptr;
    PLayerToCarSwitcher* switcher = nullptr;
};

TEST_F(DrivingRun, DriveOffGetOutAtSpeedThenAtRest) {
    runSeconds(1);
    EXPECT_FALSE(truck->controlEnabled) << "the level starts on foot";
    EXPECT_NEAR(truck->currentSpeed, 0.0f, 0.1f);

    call("driveTruck");
    input({{"gas", 1}});
    Vec3 start = truck->node().position();
    runSeconds(5);
    EXPECT_GT(truck->currentSpeed, 15.0f);
    EXPECT_GT(glm::dot(truck->node().position() - start, truck->node().forward()), 10.0f) << "the truck moved forward";

    // Out at speed: the truck keeps running and rolls on; the panel is hidden, so no more gas.
    float speedAtExit = truck->currentSpeed;
    call("exitFromTruck");
    EXPECT_TRUE(truck->controlEnabled && truck->engineOn && truck->lowBeamOn);
    EXPECT_TRUE(character->activeInHierarchy());
    Vec3 atExit = truck->node().position();
    runSeconds(1);
    EXPECT_GT(glm::distance(truck->node().position(), atExit), 3.0f) << "rolls on";
    EXPECT_GT(truck->currentSpeed, 0.5f * speedAtExit);
    EXPECT_LT(truck->currentSpeed, speedAtExit) << "coasting, not driven";
    EXPECT_EQ(truck->throttle, 0.0f);

    // Back in (the character is put at the seat; the test does not walk there), brake to rest.
    call("driveTruck");
    input({{"gas", 0}, {"brake", 1}});
    float waited = 0;
    while (truck->currentSpeed > 1.0f && waited < 20) {
        engine.frame(1.0f / 60);
        waited += 1.0f / 60;
    }
    input({{"brake", 0}});  // released at the standstill: held longer, the automatic gearbox backs up
    ASSERT_LT(waited, 20.0f);
    runSeconds(0.2f);
    EXPECT_LT(truck->currentSpeed, 5.0f);
    call("exitFromTruck");
    EXPECT_FALSE(truck->controlEnabled || truck->engineOn || truck->lowBeamOn) << "switched off at rest";
    Vec3 parked = truck->node().position();
    input({{"gas", 1}});  // a hidden pedal held down does nothing
    runSeconds(3);
    EXPECT_LT(glm::distance(truck->node().position(), parked), 0.5f);
    EXPECT_LT(truck->currentSpeed, 0.5f);
    // A knock from behind (a car touching it at walking pace) does not send it rolling off.
    truck->node().getComponent<Rigidbody>()->setVelocity(truck->node().forward() * 1.5f);
    runSeconds(3);
    EXPECT_LT(glm::distance(truck->node().position(), parked), 0.5f) << "the parking brake holds it";
    EXPECT_LT(truck->currentSpeed, 0.5f);
}

} // namespace
