#pragma once
#include "engine/physics/Collider.h"

#include <vector>

namespace rv {

/// The convex hull of a set of points in the node's space.
class ConvexCollider : public Collider {
public:
    const std::vector<Vec3>& points() const { return points_; }
    void setPoints(std::vector<Vec3> points);
    ShapeDesc shapeDesc() const override;

private:
    std::vector<Vec3> points_;
};

} // namespace rv
