/*
 * Stores a triangle mesh after removing triangles that index past the vertices, and hands it to
 * the physics world as a ShapeDesc scaled by the node.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"

namespace rv {

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    std::vector<std::uint32_t> kept;
    kept.reserve(indices.size());
    std::size_t dropped = 0;
    for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
        if (indices[t] < vertices.size() && indices[t + 1] < vertices.size() && indices[t + 2] < vertices.size())
            kept.insert(kept.end(), {indices[t], indices[t + 1], indices[t + 2]});
        else
            ++dropped;
    }
    // A tail of one or two indices counts as one bad triangle: 7 indices give two whole triangles
    // and one dropped.
    if (indices.size() % 3 != 0) ++dropped;
    if (dropped > 0)
        log("MeshCollider: " + std::to_string(dropped) + " bad triangle(s) dropped from the mesh of " +
            node().path());
    vertices_ = std::move(vertices);
    indices_ = std::move(kept);
    markDirty();
}

ShapeDesc MeshCollider::shapeDesc() const {
    ShapeDesc d;
    // Without a triangle left the kind is None, even when vertices exist.
    d.kind = indices_.empty() ? ShapeDesc::Kind::None : ShapeDesc::Kind::Mesh;
    Vec3 s = node().lossyScale();
    d.points.reserve(vertices_.size());
    for (const Vec3& p : vertices_) d.points.push_back(p * s);
    d.indices = indices_;
    return d;
}

RV_REFLECT(MeshCollider) { c.base<Collider>(); }

} // namespace rv
