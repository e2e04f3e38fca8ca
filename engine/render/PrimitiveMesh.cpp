/*
 * Generates the built-in shapes in code. Each make function fills a Builder with vertices and
 * indices, and build() moves them into a Mesh through its checking setters. The shared accessors
 * make their mesh on first use and keep it in a static, and byName picks among them. Triangles are
 * wound so that the cross product used by Mesh::recalculateNormals points outward.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>
#include <numbers>

namespace rv {

namespace {

struct Builder {
    std::vector<Vec3> pos, nrm;
    std::vector<Vec4> tan;
    std::vector<Vec2> uv;
    std::vector<std::uint32_t> idx;

    std::uint32_t add(Vec3 p, Vec3 n, Vec4 t, Vec2 u) {
        pos.push_back(p);
        nrm.push_back(n);
        tan.push_back(t);
        uv.push_back(u);
        return static_cast<std::uint32_t>(pos.size() - 1);
    }
    // A face (a, b, c, d counter-clockwise seen from outside, uv 00 10 11 01).
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
        // The tangent follows increasing u, from a to b, so those two corners must differ.
        Vec4 t(glm::normalize(b - a), 1.0f);
        std::uint32_t i0 = add(a, n, t, {0, 0}), i1 = add(b, n, t, {1, 0}), i2 = add(c, n, t, {1, 1}),
                      i3 = add(d, n, t, {0, 1});
        // Clockwise as seen from outside: the winding the renderer treats as front-facing.
        idx.insert(idx.end(), {i0, i2, i1, i0, i3, i2});
    }
    Mesh build(const char* name) {
        Mesh m(name);
        // Positions go first because the channel setters compare with the vertex count;
        // setTriangles comes last and also computes the bounds. The arrays are moved out, so a
        // Builder serves one mesh.
        m.setVertices(std::move(pos));
        m.setNormals(std::move(nrm));
        m.setTangents(std::move(tan));
        m.setUv(std::move(uv));
        m.setTriangles(std::move(idx));
        return m;
    }
};

constexpr float kPi = std::numbers::pi_v<float>;

} // namespace

Mesh PrimitiveMesh::makeBox() {
    // Faces do not share corners, since each needs its own normal: 6 x 4 = 24 vertices and 36
    // indices.
    Builder b;
    const float h = 0.5f;
    // Each face seen from outside: a bottom-left, b bottom-right, c top-right, d top-left.
    b.quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});  // front (-z)
    b.quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});      // back (+z)
    b.quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});  // left
    b.quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});      // right
    b.quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});      // top
    b.quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});  // bottom
    return b.build("Box");
}

Mesh PrimitiveMesh::makePlane(int cells) {
    if (cells < 1) cells = 1;
    Builder b;
    const float size = 10.0f, step = size / cells;
    // A side has one more vertex than cells: the default 10 cells give 11 x 11 = 121 vertices, 1
    // apart, from -5 to 5.
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.add({-size / 2 + x * step, 0, -size / 2 + z * step}, {0, 1, 0}, {1, 0, 0, 1},
                  {float(x) / cells, float(z) / cells});
    const auto row = static_cast<std::uint32_t>(cells + 1);
    for (std::uint32_t z = 0; z < std::uint32_t(cells); ++z)
        for (std::uint32_t x = 0; x < std::uint32_t(cells); ++x) {
            std::uint32_t a = z * row + x, c = a + 1, d = a + row, e = d + 1;
            b.idx.insert(b.idx.end(), {a, d, e, a, e, c});
        }
    return b.build("Plane");
}

Mesh PrimitiveMesh::makeQuad() {
    Builder b;
    b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return b.build("Quad");
}

Mesh PrimitiveMesh::makeSphere(int slices, int stacks) {
    // Fewer than 3 slices or 2 stacks would enclose no volume, so smaller arguments are raised.
    slices = std::max(slices, 3);
    stacks = std::max(stacks, 2);
    Builder b;
    for (int s = 0; s <= stacks; ++s) {
        float v = float(s) / stacks, phi = v * kPi;  // 0 at the bottom pole
        // The last column repeats the first one's positions with u = 1 instead of 0, so the
        // texture does not run backwards across the seam. The defaults give 25 x 17 = 425
        // vertices.
        for (int i = 0; i <= slices; ++i) {
            float u = float(i) / slices, theta = u * 2 * kPi;
            Vec3 n(-std::sin(phi) * std::sin(theta), -std::cos(phi), -std::sin(phi) * std::cos(theta));
            // Points the way theta grows. Leaving out the sin(phi) factor keeps it at unit length
            // even at the poles.
            Vec4 t(-std::cos(theta), 0, std::sin(theta), 1);
            b.add(n * 0.5f, n, t, {u, v});
        }
    }
    const auto row = static_cast<std::uint32_t>(slices + 1);
    for (std::uint32_t s = 0; s < std::uint32_t(stacks); ++s)
        for (std::uint32_t i = 0; i < std::uint32_t(slices); ++i) {
            std::uint32_t a = s * row + i, c = a + 1, d = a + row, e = d + 1;
            b.idx.insert(b.idx.end(), {a, e, d, a, c, e});
        }
    return b.build("Sphere");
}

Mesh PrimitiveMesh::makeCylinder(int slices) {
    slices = std::max(slices, 3);
    Builder b;
    const float r = 0.5f, h = 1.0f;
    // Bottom and top vertices alternate, so column i starts at 2 * i; slice 1 joins vertices 2, 3,
    // 4 and 5.
    for (int i = 0; i <= slices; ++i) {
        float u = float(i) / slices, theta = u * 2 * kPi;
        Vec3 n(-std::sin(theta), 0, -std::cos(theta));
        Vec4 t(-std::cos(theta), 0, std::sin(theta), 1);
        b.add({n.x * r, -h, n.z * r}, n, t, {u, 0});
        b.add({n.x * r, h, n.z * r}, n, t, {u, 1});
    }
    for (std::uint32_t i = 0; i < std::uint32_t(slices); ++i) {
        std::uint32_t a = 2 * i, d = a + 1, c = a + 2, e = a + 3;
        b.idx.insert(b.idx.end(), {a, e, d, a, c, e});
    }
    // The caps get their own rim vertices, because their normals point up or down while the side's
    // point outward.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? h : -h;
        const Vec3 n(0, cap ? 1.0f : -1.0f, 0);
        std::uint32_t centre = b.add({0, y, 0}, n, {1, 0, 0, 1}, {0.5f, 0.5f});
        std::uint32_t first = static_cast<std::uint32_t>(b.pos.size());
        for (int i = 0; i <= slices; ++i) {
            float theta = float(i) / slices * 2 * kPi;
            float x = -std::sin(theta), z = -std::cos(theta);
            b.add({x * r, y, z * r}, n, {1, 0, 0, 1}, {0.5f + x * 0.5f, 0.5f + z * 0.5f});
        }
        for (std::uint32_t i = 0; i < std::uint32_t(slices); ++i) {
            // The rim runs the opposite way round when seen from below, so the bottom cap swaps
            // the last two indices to face outward.
            if (cap) b.idx.insert(b.idx.end(), {centre, first + i, first + i + 1});
            else b.idx.insert(b.idx.end(), {centre, first + i + 1, first + i});
        }
    }
    return b.build("Cylinder");
}

std::shared_ptr<Mesh> PrimitiveMesh::box() {
    // Initialised once, on the first call, even with several threads. Callers share the object, so
    // a change made by one shows for the others.
    static auto m = std::make_shared<Mesh>(makeBox());
    return m;
}
std::shared_ptr<Mesh> PrimitiveMesh::plane() {
    static auto m = std::make_shared<Mesh>(makePlane());
    return m;
}
std::shared_ptr<Mesh> PrimitiveMesh::quad() {
    static auto m = std::make_shared<Mesh>(makeQuad());
    return m;
}
std::shared_ptr<Mesh> PrimitiveMesh::sphere() {
    static auto m = std::make_shared<Mesh>(makeSphere());
    return m;
}
std::shared_ptr<Mesh> PrimitiveMesh::cylinder() {
    static auto m = std::make_shared<Mesh>(makeCylinder());
    return m;
}

std::shared_ptr<Mesh> PrimitiveMesh::byName(std::string_view name) {
    // Matching is case-sensitive, and the names equal those given to build(), so the name read
    // from an unrenamed built-in mesh finds that shape again.
    if (name == "Box") return box();
    if (name == "Plane") return plane();
    if (name == "Quad") return quad();
    if (name == "Sphere") return sphere();
    if (name == "Cylinder") return cylinder();
    return nullptr;
}

} // namespace rv
