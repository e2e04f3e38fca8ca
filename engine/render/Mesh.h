#pragma once
// Triangle geometry: positions, normals, 4-float tangents, first texture coordinates, vertex
// colours (RGBA: a part's tint, and light baked in, such as ambient occlusion) and 32-bit indices in one or more sub-meshes, with a bounding box in the mesh's own coordinates.
// Meshes are shared by handle (std::shared_ptr); the GPU copy follows version().
#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/ResourceId.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class Mesh;

/// One mesh to merge, placed with its transform.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    Mat4 transform{1.0f};
};

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

    std::string name;

    std::size_t vertexCount() const { return vertices_.size(); }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    const std::vector<Vec4>& tangents() const { return tangents_; }
    const std::vector<Vec2>& uv() const { return uv_; }
    /// Per-vertex colours; drawn as white when empty.
    const std::vector<Color>& colors() const { return colors_; }

    /// Replaces the positions. Other channels keep their contents; a channel whose length no
    /// longer matches is ignored when drawing until it is set again.
    void setVertices(std::vector<Vec3> v);
    /// Sets a channel: `v` must be empty or hold one entry per vertex, else it is refused
    /// (false, with a log line).
    bool setNormals(std::vector<Vec3> v);
    bool setTangents(std::vector<Vec4> v);
    bool setUv(std::vector<Vec2> v);
    bool setColors(std::vector<Color> v);

    std::size_t subMeshCount() const { return subMeshes_.size(); }
    void setSubMeshCount(std::size_t n);
    /// Indices of one sub-mesh.
    const std::vector<std::uint32_t>& triangles(std::size_t subMesh) const { return subMeshes_.at(subMesh); }
    /// Indices of every sub-mesh, concatenated in sub-mesh order.
    std::vector<std::uint32_t> triangles() const;
    std::size_t indexCount() const;
    /// Sets one sub-mesh's indices (a multiple of 3, each below vertexCount()) and recomputes the
    /// bounds. Refused with a log line otherwise, leaving the mesh as it was.
    bool setTriangles(std::vector<std::uint32_t> indices, std::size_t subMesh = 0);

    const Bounds& bounds() const { return bounds_; }
    void setBounds(const Bounds& b) { bounds_ = b; }
    /// Bounds from the positions (all zero when there are none).
    void recalculateBounds();
    /// Smooth normals from the triangles.
    void recalculateNormals();

    /// Empties every channel and sub-mesh.
    void clear();

    /// Every channel and one list of indices, for a builder that makes them all at once.
    struct Channels {
        std::vector<Vec3> vertices, normals;
        std::vector<Vec4> tangents;
        std::vector<Vec2> uv;
        std::vector<std::uint32_t> indices;
    };
    /// Moves the channels and the first sub-mesh's indices out, leaving the mesh empty, so a
    /// builder can refill the same memory instead of allocating it again.
    Channels takeChannels();
    /// Sets every channel and one sub-mesh, with bounds the builder worked out. Refused with a
    /// log line (the mesh left empty) when a channel's length does not match the positions,
    /// the indices are not whole triangles or one is out of range.
    bool assign(Channels channels, const Bounds& bounds);

    /// Replaces this mesh with the merge of `parts`, each placed by its transform: positions by
    /// the full matrix, normals by its inverse transpose, tangent directions by its linear part.
    /// A channel present in some parts only is filled with a default for the others. With
    /// mergeSubMeshes every index lands in one sub-mesh, else each part's sub-meshes are kept.
    void combineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes = true);

    /// Grows whenever the geometry changes (the GPU copy is refreshed when it differs).
    std::uint64_t version() const { return version_; }
    /// Unique to this mesh object (a copy gets its own).
    std::uint64_t uid() const { return uid_.value(); }

private:
    bool checkChannel(std::size_t n, const char* channel) const;
    void touch() { ++version_; }

    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<Vec2> uv_;
    std::vector<Color> colors_;
    std::vector<std::vector<std::uint32_t>> subMeshes_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
    ResourceId uid_;
};

} // namespace rv
