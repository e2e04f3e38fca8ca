#pragma once
// An axis-aligned box stored as centre and half-size, the form meshes and culling use.
#include "engine/base/Math.h"

namespace rv {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  ///< half the size on each axis

    Bounds() = default;
    Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}

    Vec3 size() const { return extents * 2.0f; }
    void setSize(const Vec3& s) { extents = s * 0.5f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    void setMinMax(const Vec3& lo, const Vec3& hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    /// Grows the box to enclose a point.
    void encapsulate(const Vec3& p) { setMinMax(glm::min(min(), p), glm::max(max(), p)); }
    /// Grows the box to enclose another box.
    void encapsulate(const Bounds& b) { setMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
    /// The axis-aligned box that encloses this box after the affine transform `m`.
    Bounds transformed(const Mat4& m) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

} // namespace rv
