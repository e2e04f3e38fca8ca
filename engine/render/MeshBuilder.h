#pragma once
// Builds flat-shaded, vertex-coloured meshes from solids (boxes, extruded outlines, cylinders)
// in several sub-meshes, for models the game generates at load instead of reading from files.
// Every face is wound the way the renderer draws as front-facing, whatever order its corners
// come in: the caller says which way is out.
#include "engine/base/Math.h"
#include "engine/render/Mesh.h"
#include <cstdint>
#include <vector>

namespace rv {

class MeshBuilder {
public:
    /// The colour the next faces get.
    void setColor(Color c) { color_ = c; }
    const Color& color() const { return color_; }
    /// The sub-mesh the next faces go to (grown as needed).
    void setSubMesh(std::size_t s);
    /// Applied to every point given from now on (the identity to start with).
    void setTransform(const Mat4& m) { transform_ = m; }
    const Mat4& transform() const { return transform_; }

    /// One flat convex face; `outward` is any direction on the face's outer side.
    void face(const std::vector<Vec3>& corners, Vec3 outward);
    /// A box from its centre and size.
    void box(Vec3 centre, Vec3 size);
    /// A convex outline in the side view (points as (z, y)) extruded across x from x0 to x1.
    /// `bevel` narrows the top edge by that much on each side (a cab's tumblehome).
    void prism(const std::vector<Vec2>& outline, float x0, float x1, float bevel = 0);
    /// A cylinder along x (a wheel's axle) through `centre`: `segments` flat sides, optionally
    /// with end caps. `shift` turns it by a share of one segment (the flats of a tread).
    void cylinderX(Vec3 centre, float radius, float width, int segments, bool caps = true, float shift = 0);
    /// A cylinder along y (a post, an exhaust stack).
    void cylinderY(Vec3 centre, float radius, float height, int segments, bool caps = true);
    /// A ring in the y/z plane at x (a tyre's sidewall): between two radii, facing +x or -x.
    void ringX(Vec3 centre, float inner, float outer, int segments, float facing);

    std::size_t vertexCount() const { return positions_.size(); }
    /// The mesh so far (the builder keeps its contents).
    Mesh build(std::string name) const;

private:
    Vec3 apply(Vec3 p) const;
    Color color_{1, 1, 1, 1};
    std::size_t subMesh_ = 0;
    Mat4 transform_{1.0f};
    std::vector<Vec3> positions_, normals_;
    std::vector<Color> colors_;
    std::vector<std::vector<std::uint32_t>> indices_{1};
};

}  // namespace rv
