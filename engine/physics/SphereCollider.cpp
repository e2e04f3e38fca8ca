/*
 * Turns the stored radius and the node's scale into a sphere shape whose radius stays at least
 * 0.001.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Reflection.h"

#include <algorithm>

namespace rv {

void SphereCollider::setRadius(float r) {
    radius_ = std::max(0.001f, r);
    markDirty();
}

ShapeDesc SphereCollider::shapeDesc() const {
    Vec3 s = glm::abs(node().lossyScale());
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    // Radius 0.5 under scale (1, -3, 2) gives 1.5; a zero scale still needs the floor.
    d.radius = std::max(0.001f, radius_ * std::max({s.x, s.y, s.z}));
    return d;
}

RV_REFLECT(SphereCollider) {
    c.base<Collider>();
    c.property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

} // namespace rv
