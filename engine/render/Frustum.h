#pragma once
// The six planes of a view-projection matrix, for culling boxes.
#include "engine/base/Math.h"
#include "engine/render/Bounds.h"

namespace rv {

class Frustum {
public:
    Frustum() = default;
    /// Planes of the clip volume of `viewProjection` (GL clip space, -w..w on each axis).
    explicit Frustum(const Mat4& viewProjection);

    /// False only when the world-space box lies wholly outside one plane.
    bool intersects(const Bounds& worldBox) const;

private:
    Vec4 planes_[6]{};  // xyz inward normal, w distance
};

} // namespace rv
