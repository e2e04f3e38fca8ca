#pragma once
// Base of the collision shapes. A solid collider on a node with a Rigidbody, or below one,
// becomes part of that body; any other solid collider is static. A trigger collider never
// pushes anything: it reports trigger enter/exit and follows its node.
#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace rv {

class PhysicsWorld;
class Rigidbody;
struct PhysicsBodySlot;

class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    /// Offset of the shape from its node, in the node's space (metres).
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    /// Collision layer 0..31 of a static collider or trigger (a body's solid colliders use the
    /// body's layer).
    int layer() const { return layer_; }
    void setLayer(int layer);
    float friction() const { return friction_; }
    void setFriction(float f);

    /// The geometry with the node's current scale applied.
    virtual ShapeDesc shapeDesc() const = 0;

    void onEnable() override;
    void onDisable() override;

protected:
    /// Asks the world to rebuild this collider's shape before the next step.
    void markDirty();

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    PhysicsBodySlot* slot_ = nullptr;  // its own object (static or trigger)
    Rigidbody* owner_ = nullptr;       // the body whose shape it is part of
    bool dirty_ = true;
    bool isTrigger_ = false;
    Vec3 center_{0.0f};
    int layer_ = 0;
    float friction_ = 0.5f;
};

} // namespace rv
