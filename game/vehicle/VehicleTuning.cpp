#include "game/vehicle/VehicleTuning.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

VehicleTuning VehicleTuning::truck() {
    VehicleTuning t;
    t.mass = 9000;
    t.maxEngineForce = 42000;
    t.topSpeedKmh = 95;
    t.reverseTopSpeedKmh = 15;
    t.brakeForce = 50000;
    t.handbrakeForce = 40000;
    t.maxSteerDegrees = 32;
    t.highSpeedSteerFactor = 0.4f;
    t.steerRate = 2.0f;
    t.gearTopShare = {0.15f, 0.28f, 0.42f, 0.58f, 0.78f, 1.0f};
    t.dragArea = 4.5f;
    t.rollingResistance = 0.008f;
    t.chassisSize = {2.5f, 2.6f, 8.0f};
    t.chassisCenter = {0, 1.6f, 0.5f};
    t.wheelRadius = 0.52f;
    t.trackHalfWidth = 1.05f;
    t.axles = {2.8f, -1.6f, -2.9f};
    t.drivenAxles = {1, 2};
    t.connectionHeight = 0.55f;
    t.suspensionRestLength = 0.35f;
    t.suspensionStiffness = 40;
    t.dampingCompression = 3.5f;
    t.dampingRelaxation = 5.0f;
    t.frictionSlip = 1.2f;
    t.rollInfluence = 0.05f;
    t.engineBrakeForce = 15000;
    return t;
}

VehicleTuning VehicleTuning::loadedTruck() {
    VehicleTuning t = truck();
    t.mass = 16000;             // cab plus about seven tonnes of cargo
    t.maxEngineForce = 56000;   // the same engine works harder in the lower gears
    t.topSpeedKmh = 85;
    t.brakeForce = 80000;
    t.handbrakeForce = 55000;
    t.steerRate = 1.6f;
    t.dragArea = 6.0f;
    t.chassisSize = {2.5f, 2.8f, 11.0f};
    t.chassisCenter = {0, 1.7f, -1.0f};
    t.axles = {3.2f, -2.2f, -3.5f, -5.5f};
    t.drivenAxles = {1, 2};  // the load's axle turns freely; the cab's two rear axles drive
    return t;
}

VehicleTuning VehicleTuning::lightCar() { return VehicleTuning{}; }

float VehicleTuning::driveForce(float speedKmh, int* gear) const {
    if (gearTopShare.empty()) return maxEngineForce;
    std::size_t g = gearTopShare.size() - 1;
    for (std::size_t i = 0; i < gearTopShare.size(); ++i)
        if (speedKmh < topSpeedKmh * gearTopShare[i] * 0.97f) {
            g = i;
            break;
        }
    if (gear) *gear = static_cast<int>(g) + 1;
    // The same engine power spread over a wider speed range: less pull in the higher gears.
    return maxEngineForce * gearTopShare.front() / gearTopShare[g];
}

float VehicleTuning::secondsTo(float speedKmh) const {
    constexpr float dt = 0.01f, airDensity = 1.2f, gravity = 9.81f, giveUp = 120.0f;
    if (mass <= 0) return 0;
    float v = 0, t = 0;
    while (v * 3.6f < speedKmh) {
        if (t > giveUp || v * 3.6f >= topSpeedKmh) return 0;
        const float resist = 0.5f * airDensity * dragArea * v * v + rollingResistance * mass * gravity;
        v += (driveForce(v * 3.6f) - resist) / mass * dt;
        t += dt;
    }
    return t;
}

float VehicleTuning::turningCircle() const {
    const float lock = std::max(maxSteerDegrees, manoeuvreSteerDegrees) * 3.14159265f / 180.0f;
    if (axles.size() < 2 || lock <= 0) return 0;
    const float wheelbase = axles.front() - axles.back();
    return 2 * wheelbase / std::sin(lock) + 2 * trackHalfWidth;
}

VehicleTuning VehicleTuning::garageTruck(int k) {
    // The flatbed of the levels: cab, four axles, the load's bed behind the cab. Springs soft
    // enough that the body leans in a turn and dips under braking, as a laden truck does; the
    // side forces act as if the centre of mass sat higher (the node's origin sits low between
    // the wheels), but not so high that full lock at speed rolls it over rather than slides.
    struct Row {
        float mass, engineForce, topSpeed, brakeForce;
    };
    static constexpr Row rows[kGarageTrucks] = {
        {6500, 30000, 88, 34000},
        {7500, 36000, 90, 40000},
        {8500, 42000, 92, 46000},
        {9500, 50000, 95, 53000},
        {11000, 60000, 98, 61000},
    };
    const Row& r = rows[k < 0 ? 0 : k >= kGarageTrucks ? kGarageTrucks - 1 : k];
    VehicleTuning t = loadedTruck();
    t.mass = r.mass;
    t.maxEngineForce = r.engineForce;
    t.topSpeedKmh = r.topSpeed;
    t.brakeForce = r.brakeForce;
    t.handbrakeForce = r.brakeForce * 0.7f;
    t.engineBrakeForce = r.engineForce * 0.45f;
    t.suspensionStiffness = 14;
    t.dampingCompression = 3.0f;
    t.dampingRelaxation = 4.0f;
    t.rollInfluence = 1.5f;
    // Full manoeuvring lock to 16 km/h, the road lock from 32 km/h: a right turn in a town
    // street at turning speed stays in its lane.
    t.manoeuvreSteerDegrees = 45;
    t.manoeuvreSteerKmh = 32;
    return t;
}

std::string VehicleTuning::garageTruckName(int k) { return "truck" + std::to_string(k); }

VehicleTuning VehicleTuning::byName(const std::string& name) {
    if (name == "truck") return truck();
    if (name == "loadedTruck") return loadedTruck();
    for (int k = 0; k < kGarageTrucks; ++k)
        if (name == garageTruckName(k)) return garageTruck(k);
    return lightCar();
}

} // namespace rv::game
