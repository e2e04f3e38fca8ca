#pragma once
#include "engine/physics/Collider.h"

namespace rv {

/// A box of `size` metres (full extents) around the collider's centre.
class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);
    ShapeDesc shapeDesc() const override;

private:
    Vec3 size_{1.0f};
};

} // namespace rv
