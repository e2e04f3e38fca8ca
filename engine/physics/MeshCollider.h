#pragma once
#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace rv {

/// A triangle mesh in the node's space (three indices per triangle). Exact for static
/// geometry; on a body it collides as the convex hull of its vertices, since a moving
/// triangle soup has no volume to push.
class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    /// Sets the mesh; indices past the vertex list or a count not divisible by 3 drop the
    /// offending triangles (with a log line).
    void setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
    ShapeDesc shapeDesc() const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<std::uint32_t> indices_;
};

} // namespace rv
