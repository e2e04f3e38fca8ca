/*
 * Describes a box to the physics side, combining its own size with the node's world scale.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Reflection.h"

namespace rv {

void BoxCollider::setSize(Vec3 s) {
    size_ = glm::abs(s);
    markDirty();
}

ShapeDesc BoxCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    // The floor gives a flat box some thickness: a side of 0 becomes 0.001.
    d.halfExtents = glm::max(size_ * glm::abs(node().lossyScale()) * 0.5f, Vec3(0.001f));
    return d;
}

RV_REFLECT(BoxCollider) {
    c.base<Collider>();
    c.property("size", &BoxCollider::size, &BoxCollider::setSize);
}

} // namespace rv
