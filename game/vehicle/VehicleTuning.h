#pragma once
// How a vehicle is built and how it drives: mass, engine, gears, brakes, steering, wheels.
// Settings only; the running state lives in VehicleController.
#include "engine/base/Math.h"

#include <string>
#include <vector>

namespace rv::game {

struct VehicleTuning {
    float mass = 1200;                 ///< kg
    float maxEngineForce = 6000;       ///< N at the wheels in first gear, all driven wheels together
    float topSpeedKmh = 160;
    float reverseTopSpeedKmh = 25;
    float brakeForce = 11000;          ///< N, all wheels together, at full pedal
    float handbrakeForce = 9000;       ///< N on the rear axle
    float maxSteerDegrees = 35;        ///< wheel angle at full lock, standing still
    float highSpeedSteerFactor = 0.35f;///< share of the lock left at top speed
    float steerRate = 3.0f;            ///< lock fractions per second the wheels turn
    /// A wider lock for manoeuvring (0: none): the wheels turn this far up to half of
    /// `manoeuvreSteerKmh`, narrowing to the road lock by that speed, so a long vehicle takes a
    /// town corner in its lane without the lock it would have at speed.
    float manoeuvreSteerDegrees = 0;
    float manoeuvreSteerKmh = 0;
    /// Share of top speed each forward gear reaches; the force shrinks in the higher gears.
    std::vector<float> gearTopShare{0.25f, 0.45f, 0.65f, 0.85f, 1.0f};
    float boostTopSpeedShare = 0.15f;  ///< extra top speed per unit of boost above 1
    float dragArea = 0.35f;            ///< drag coefficient × frontal area, m²
    float rollingResistance = 0.015f;  ///< share of the weight that resists rolling
    /// N at the wheels in first gear that the engine holds back with the throttle released
    /// (less in the higher gears, as the drive force is).
    float engineBrakeForce = 1500;

    // Body and wheels (metres; x right, y up, z forward from the node's origin, which is the
    // centre of mass and sits low between the axles).
    Vec3 chassisSize{1.8f, 1.2f, 4.2f};
    Vec3 chassisCenter{0, 0.8f, 0};
    float wheelRadius = 0.34f;
    float trackHalfWidth = 0.8f;       ///< wheel centre from the middle
    std::vector<float> axles{1.3f, -1.3f};  ///< z of each axle, front first
    std::vector<int> drivenAxles{1};   ///< indices into axles that the engine drives
    float connectionHeight = 0.35f;    ///< y of the suspension mounts
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 35;
    float dampingCompression = 3.0f;
    float dampingRelaxation = 4.5f;
    float frictionSlip = 1.6f;
    float rollInfluence = 0.08f;

    /// Drive force at the wheels at full throttle and this speed, in the gear the automatic box
    /// picks for it (1-based, into *gear when given).
    float driveForce(float speedKmh, int* gear = nullptr) const;
    /// Seconds from standing to this speed at full throttle on a flat road, without boost:
    /// the drive force against drag and rolling resistance, in steps of 10 ms (0 when the speed
    /// is never reached).
    float secondsTo(float speedKmh) const;
    /// Kerb-to-kerb diameter in metres of the tightest turn at walking pace: the wheelbase
    /// (first to last axle) over the sine of the widest lock, twice, plus the track.
    float turningCircle() const;

    /// The heavy truck of the garage (without load).
    static VehicleTuning truck();
    /// The truck carrying a full load (a trailer-like weight behind the cab).
    static VehicleTuning loadedTruck();
    /// The light bonus car.
    static VehicleTuning lightCar();
    /// Number of trucks in the garage.
    static constexpr int kGarageTrucks = 5;
    /// Truck k (0 .. 4) of the garage as it drives in a level, without its cargo (the cargo
    /// rides on it as bodies of their own); the later trucks are heavier and stronger.
    static VehicleTuning garageTruck(int k);
    /// Preset name of truck k of the garage: "truck0" .. "truck4".
    static std::string garageTruckName(int k);
    /// A preset by name ("truck", "loadedTruck", "truck0" .. "truck4", "lightCar"); the light
    /// car for anything else.
    static VehicleTuning byName(const std::string& name);
};

} // namespace rv::game
