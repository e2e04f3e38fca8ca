#pragma once
// Wheels on a Rigidbody of the same node: each wheel is a ray from its connection point down
// to the ground with a spring, a damper and tyre friction. Scripts set per-wheel engine force,
// brake force and steering angle before a step; the world reads them, steps, and writes back
// the wheels' contact and pose. The chassis is the node's Rigidbody.
#include "engine/base/Math.h"
#include "engine/core/Component.h"

#include <vector>

namespace rv {

class PhysicsWorld;

struct WheelSettings {
    Vec3 connectionPoint{0.0f};     ///< in the body's space, metres (x right, y up, z forward)
    float radius = 0.4f;            ///< metres
    float suspensionRestLength = 0.3f;
    float suspensionTravel = 0.25f; ///< metres the spring may compress
    float suspensionStiffness = 30; ///< per kilogram of chassis (the force scales with mass)
    float dampingCompression = 2.3f;
    float dampingRelaxation = 4.4f;
    float frictionSlip = 2.0f;      ///< tyre grip: friction impulse per unit of wheel load
    float rollInfluence = 0.1f;     ///< 0: side forces at the centre of mass (no body roll)
    float maxSuspensionForce = 1e6f;///< newtons
    bool front = false;
};

struct WheelState {
    bool grounded = false;
    Vec3 position{0.0f};            ///< world pose of the wheel's centre
    Quat rotation{1, 0, 0, 0};
    float suspensionLength = 0;
    float skid = 1;                 ///< 1: gripping, toward 0: sliding
};

class RaycastVehicle : public Component {
public:
    /// Replaces the wheels (before or after enabling; the vehicle is rebuilt before the next step).
    void setWheels(std::vector<WheelSettings> wheels);
    const std::vector<WheelSettings>& wheels() const { return wheels_; }
    std::size_t wheelCount() const { return wheels_.size(); }

    /// Inputs of the next step, per wheel (out-of-range indices are ignored).
    void setEngineForce(std::size_t wheel, float newtons);
    void setBrakeForce(std::size_t wheel, float newtons);
    void setSteering(std::size_t wheel, float radians);
    float engineForce(std::size_t wheel) const;
    float brakeForce(std::size_t wheel) const;
    float steering(std::size_t wheel) const;

    /// State after the last step.
    const std::vector<WheelState>& wheelStates() const { return states_; }
    int groundedWheelCount() const;
    /// Whether the world built the vehicle (node active, a Rigidbody beside it, a world installed).
    bool inWorld() const { return built_; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::vector<WheelSettings> wheels_;
    std::vector<float> engine_, brake_, steer_;
    std::vector<WheelState> states_;
    bool built_ = false;
};

} // namespace rv
