/*
 * Keeps a point set and scales it per axis into a hull description; an empty set yields kind None,
 * for which the world builds no shape.
 */
#include "engine/physics/ConvexCollider.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"

namespace rv {

void ConvexCollider::setPoints(std::vector<Vec3> points) {
    points_ = std::move(points);
    markDirty();
}

ShapeDesc ConvexCollider::shapeDesc() const {
    ShapeDesc d;
    d.kind = points_.empty() ? ShapeDesc::Kind::None : ShapeDesc::Kind::Convex;
    Vec3 s = node().lossyScale();
    d.points.reserve(points_.size());
    for (const Vec3& p : points_) d.points.push_back(p * s);
    return d;
}

RV_REFLECT(ConvexCollider) { c.base<Collider>(); }

} // namespace rv
