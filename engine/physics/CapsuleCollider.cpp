/*
 * Clamps a capsule's settings as they are stored, tells the world of each change, and turns them
 * into a scaled ShapeDesc on request.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Reflection.h"

#include <algorithm>

namespace rv {

void CapsuleCollider::setRadius(float r) {
    radius_ = std::max(0.001f, r);
    markDirty();
}

void CapsuleCollider::setHeight(float h) {
    height_ = std::max(0.0f, h);
    markDirty();
}

void CapsuleCollider::setDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    markDirty();
}

ShapeDesc CapsuleCollider::shapeDesc() const {
    Vec3 s = glm::abs(node().lossyScale());
    // The radius grows with the larger scale across the axis, the height with the scale along it:
    // radius 0.5, height 2 and scale (2, 1, 3) on y give radius 1.5 and height max(3, 2) = 3, a
    // sphere.
    float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.axis = direction_;
    d.radius = std::max(0.001f, radius_ * across);
    // A capsule is never shorter than its two caps.
    d.height = std::max(2 * d.radius, height_ * s[direction_]);
    return d;
}

RV_REFLECT(CapsuleCollider) {
    c.base<Collider>();
    c.property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius);
    c.property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight);
    c.property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

} // namespace rv
