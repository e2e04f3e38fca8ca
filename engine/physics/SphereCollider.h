#pragma once
#include "engine/physics/Collider.h"

namespace rv {

/// A sphere of `radius` metres; the node's largest scale axis scales it.
class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    ShapeDesc shapeDesc() const override;

private:
    float radius_ = 0.5f;
};

} // namespace rv
