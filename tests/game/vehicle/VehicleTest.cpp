// Vehicles on the raycast-vehicle physics: trucks feel heavy, the car light; gearboxes,
// control and braking.
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/vehicle/VehicleControlSettings.h"
#include "game/vehicle/VehicleController.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace rv;
using namespace rv::game;

// Drives vehicles by writing their throttle and brake and running 0.02 s frames, then checks
// times, speeds and distances against ranges instead of exact values. Most tests first run for a
// second so that the vehicle, created slightly above the ground, can settle.
class VehicleTest : public rv::test::EngineFixture {
protected:
    VehicleTest() : EngineFixture("Road") {
        step = 0.02f;
        addPhysics();
        addGround();
    }
    VehicleController* vehicle(const std::string& type, Vec3 pos = {0, 0.2f, 0}) {
        SceneNode* n = scene.createNode(type);
        n->setPosition(pos);
        auto* v = n->addComponent<VehicleController>();
        v->vehicleType = type;
        return v;
    }
    /// Seconds of full throttle until the speed reaches `kmh` (capped at `limit`).
    float timeTo(VehicleController& v, float kmh, float limit = 120) {
        float t = 0;
        // The throttle is left at 1 on return, and callers count on that to keep accelerating. A
        // vehicle that never reaches the speed returns about the limit, which is far above the
        // callers' upper bounds.
        v.throttle = 1;
        while (v.currentSpeed < kmh && t < limit) {
            engine.frame(0.02f);
            t += 0.02f;
        }
        return t;
    }
};

/// Full brake until standing; returns {seconds, metres}.
std::pair<float, float> brakeToStop(Engine& engine, VehicleController& v) {
    v.throttle = 0;
    v.brake = 1;
    Vec3 from = v.node().position();
    float t = 0;
    // Ends at 0.5 km/h instead of zero, because an automatic gearbox takes a brake held at a
    // standstill as a call for reverse. The 60 s cap ends the loop for a vehicle that does not
    // slow down.
    while (v.currentSpeed > 0.5f && t < 60) {
        engine.frame(0.02f);
        t += 0.02f;
    }
    return {t, glm::length(v.node().position() - from)};
}

TEST_F(VehicleTest, LoadedTruckReachesPlausibleSpeedAndStopsUnderBraking) {
    auto* truck = vehicle("loadedTruck");
    runSeconds(1);
    float to50 = timeTo(*truck, 50);
    EXPECT_GT(to50, 6.0f) << "a loaded truck pulls away slowly";
    EXPECT_LT(to50, 25.0f);
    // Still at full throttle from timeTo(), so the speed has 40 s to level off.
    runSeconds(40);
    EXPECT_GT(truck->currentSpeed, 70.0f);
    EXPECT_LE(truck->currentSpeed, 86.0f) << "governed near its top speed";
    EXPECT_GT(truck->node().position().z, 500.0f) << "and it drove forward";
    auto [seconds, metres] = brakeToStop(engine, *truck);
    EXPECT_GT(seconds, 2.5f) << "heavy: no sports-car stop";
    EXPECT_LT(seconds, 8.0f);
    EXPECT_LT(metres, 120.0f);
    EXPECT_GT(truck->node().up().y, 0.99f) << "upright all the way";
}

TEST_F(VehicleTest, PresetsFeelLikeTheirVehicles) {
    struct Row {
        const char* type;
        float minTo50, maxTo50, minTop, maxTop;
    };
    // The columns are the seconds needed to reach 50 km/h and then the top speed in km/h, each as
    // a lowest and a highest value.
    const Row rows[] = {
        {"lightCar", 2, 6, 140, 165},
        {"truck", 5, 12, 85, 96},
        {"loadedTruck", 8, 20, 75, 86},
    };
    float x = -60;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // The vehicles start at x -30, 0 and 30, and each is destroyed before the next one is
        // made.
        auto* v = vehicle(r.type, {x += 30, 0.2f, 0});
        runSeconds(1);
        float to50 = timeTo(*v, 50);
        EXPECT_GE(to50, r.minTo50);
        EXPECT_LE(to50, r.maxTo50);
        runSeconds(30);  // about a kilometre and a half: still on the road
        EXPECT_GE(v->currentSpeed, r.minTop);
        EXPECT_LE(v->currentSpeed, r.maxTop);
        engine.destroyImmediate(&v->node());
    }
}

TEST_F(VehicleTest, VehicleWithoutControlIgnoresItsChannelsAndRollsOn) {
    auto* car = vehicle("lightCar");
    runSeconds(1);
    timeTo(*car, 40);
    car->controlEnabled = false;  // throttle stays 1, as the panel left it
    runSeconds(2);
    EXPECT_LT(car->currentSpeed, 40.0f);
    EXPECT_GT(car->currentSpeed, 25.0f) << "no engine, no brake: it rolls on";
    // Control is still off and the brake untouched, so this switch alone has to bring the car to
    // rest.
    car->engineOn = false;
    runSeconds(6);
    EXPECT_LT(car->currentSpeed, 0.5f) << "switched off, the parking brake holds it";
}

TEST_F(VehicleTest, GearboxesReverseAsConfigured) {
    // Automatic: holding the brake at a standstill backs up.
    auto* car = vehicle("lightCar");
    runSeconds(1);
    car->brake = 1;
    runSeconds(2);
    EXPECT_EQ(car->gear, -1);
    EXPECT_LT(car->forwardSpeed(), -1.0f);
    car->brake = 0;
    car->throttle = 1;  // the gas pedal brakes first, then drives forward again
    runSeconds(3);
    EXPECT_GT(car->forwardSpeed(), 1.0f);
    EXPECT_GE(car->gear, 1);
    engine.destroyImmediate(&car->node());

    // Semi-automatic: the brake only brakes; reverse comes from the gear control.
    VehicleControlSettings::get().automaticReverse = false;
    car = vehicle("lightCar");
    runSeconds(1);
    car->brake = 1;
    runSeconds(2);
    EXPECT_NEAR(car->forwardSpeed(), 0.0f, 0.1f);
    car->brake = 0;
    car->ShiftReverse();
    car->throttle = 1;
    runSeconds(2);
    EXPECT_EQ(car->gear, -1);
    EXPECT_LT(car->forwardSpeed(), -1.0f);
    // Held until the speed levels off: it settles at the reverse cap, not above and not far below.
    float peak = 0;
    for (int second = 0; second < 10; ++second) {
        runSeconds(1);
        peak = std::max(peak, car->currentSpeed);
    }
    EXPECT_LE(peak, car->tuning.reverseTopSpeedKmh + 1);
    EXPECT_GE(car->currentSpeed, car->tuning.reverseTopSpeedKmh - 2) << "reverse reaches its cap";
}

} // namespace
