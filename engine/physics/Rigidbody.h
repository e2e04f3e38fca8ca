#pragma once
// A body that the physics moves (dynamic) or that scripts move and that pushes others
// (kinematic). Its solid colliders on its node and below it (down to the next body) form its
// shape. After each step the world writes the body's pose to the node; when a script moves
// the node, the body is placed there before the next step.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace rv {

class PhysicsWorld;
struct PhysicsBodySlot;

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

class Rigidbody : public Component {
public:
    /// Kilograms (> 0).
    float mass() const { return mass_; }
    void setMass(float kg);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    /// Linear and angular damping, 1/s.
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    /// Keeps the body upright (a walking character): no rotation from contacts.
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    int interpolationMode() const { return static_cast<int>(interpolation_); }
    void setInterpolationMode(int mode);
    Interpolation interpolation() const { return interpolation_; }
    void setInterpolation(Interpolation mode) { setInterpolationMode(static_cast<int>(mode)); }
    /// Collision layer of the body's solid colliders.
    int layer() const { return layer_; }
    void setLayer(int layer);

    /// Where the simulation has the body after its last step, false while not in a world. Its
    /// node may show a pose between the last two steps (interpolation): this is the pose every
    /// fixed update sees, the same whatever the lengths of the frames drawn.
    bool stepPose(Vec3& position, Quat& rotation) const;
    /// World velocity in m/s and angular velocity in rad/s (0 while not in a world).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Newtons (Force), N·s (Impulse), m/s (VelocityChange) or m/s² (Acceleration), at the
    /// centre of mass (the node's origin).
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint);
    void addTorque(Vec3 torque);
    bool isSleeping() const;
    void wakeUp();
    /// Whether the body takes part in a world now (active node, enabled, a world installed).
    bool inWorld() const { return slot_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    void changed();
    PhysicsWorld* world_ = nullptr;
    PhysicsBodySlot* slot_ = nullptr;
    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    Interpolation interpolation_ = Interpolation::None;
    int layer_ = 0;
};

} // namespace rv
