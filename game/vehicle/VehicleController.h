#pragma once
// One vehicle: a Bullet raycast vehicle driven by five input channels. The player's panel
// (MobileButtons) or a traffic follower writes the channels; the controller turns them into
// engine, brake and steering forces each physics step, shifts gears and reports its speed.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "game/vehicle/VehicleTuning.h"

#include <string>
#include <vector>

namespace rv {
class BoxCollider;
class Rigidbody;
class RaycastVehicle;
} // namespace rv

namespace rv::game {

class VehicleController : public Behaviour {
public:
    /// Listed by the engine while live: drivers look round at every vehicle each step.
    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    // Input channels.
    float throttle = 0;   ///< 0..1
    float brake = 0;      ///< 0..1
    float steer = 0;      ///< full lock at ±1 (larger values hold full lock)
    float handbrake = 0;  ///< 0..1
    float boost = 1;      ///< 1 (none) .. 2.5

    bool controlEnabled = true;  ///< without control the channels are ignored
    bool engineOn = true;
    bool lowBeamOn = false;
    bool aiDriven = false;       ///< traffic: the channels come from its follower, not the panel

    float currentSpeed = 0;      ///< km/h, always >= 0
    int gear = 1;                ///< -1 reverse, 0 neutral, 1.. forward gears
    bool reverseSelected = false;///< semi-automatic gearbox: the gear control chose reverse
    float brakeApplied = 0;      ///< 0..1 share of the brakes applied in the last step (the brake lights follow it)

    /// Preset of the build and handling: "truck", "loadedTruck" or "lightCar" (read when woken).
    std::string vehicleType = "lightCar";
    /// Own chase-camera placement (0: the camera's defaults).
    float cameraDistance = 0;
    float cameraHeight = 0;
    /// Where the driver's-seat camera sits, in the vehicle's space.
    Vec3 cockpitOffset{-0.4f, 1.6f, 0.6f};
    /// Wheel models placed at the wheels each frame, in wheel order (front axle first, left then right).
    std::vector<Ref<SceneNode>> wheelModels;
    /// Shown while the low beams are on.
    Ref<SceneNode> lowBeams;

    VehicleTuning tuning;

    /// Semi-automatic gearbox: toggles between drive and reverse.
    void ShiftReverse();
    /// Forward speed along the vehicle's nose in m/s (negative backing up).
    float forwardSpeed() const;

    void awake() override;
    void onEnable() override;
    void fixedUpdate() override;
    void update() override;

private:
    void applyTuning();
    float gearForce(float speedKmh);
    Rigidbody* body_ = nullptr;
    RaycastVehicle* wheels_ = nullptr;
    float steerAngle_ = 0;  // radians, eased toward the channel
    std::string builtType_;
    Ref<BoxCollider> autoBody_;  // the body box this controller added, resized with the preset
};

} // namespace rv::game
