/*
 * Takes six planes from sums and differences of the matrix's rows and tests a box against them,
 * stopping at the first that excludes it.
 */
#include "engine/render/Frustum.h"

#include <cmath>

namespace rv {

Frustum::Frustum(const Mat4& m) {
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes_[0] = row3 + row0;
    planes_[1] = row3 - row0;
    planes_[2] = row3 + row1;
    planes_[3] = row3 - row1;
    planes_[4] = row3 + row2;
    planes_[5] = row3 - row2;
    for (auto& p : planes_) {
        float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
}

bool Frustum::intersects(const Bounds& b) const {
    for (const auto& p : planes_) {
        const Vec3 n(p);
        // The box's reach along n: n (0.6, 0.8, 0) with extents (10, 5, 3) gives 6 + 4 = 10.
        const float radius = std::fabs(n.x) * b.extents.x + std::fabs(n.y) * b.extents.y + std::fabs(n.z) * b.extents.z;
        if (glm::dot(n, b.center) + p.w < -radius) return false;
    }
    return true;
}

} // namespace rv
