#include "engine/render/Bounds.h"

#include <cmath>

namespace rv {

Bounds Bounds::transformed(const Mat4& m) const {
    // Centre moves with the full transform; the half-size grows by the absolute linear part.
    Bounds out;
    out.center = Vec3(m * Vec4(center, 1.0f));
    for (int row = 0; row < 3; ++row) {
        out.extents[row] = std::fabs(m[0][row]) * extents.x + std::fabs(m[1][row]) * extents.y +
                           std::fabs(m[2][row]) * extents.z;
    }
    return out;
}

} // namespace rv
