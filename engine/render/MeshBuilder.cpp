#include "engine/render/MeshBuilder.h"

#include <cmath>
#include <numbers>

namespace rv {

namespace {
constexpr float kTau = 2 * std::numbers::pi_v<float>;
}

void MeshBuilder::setSubMesh(std::size_t s) {
    subMesh_ = s;
    if (indices_.size() <= s) indices_.resize(s + 1);
}

Vec3 MeshBuilder::apply(Vec3 p) const { return Vec3(transform_ * Vec4(p, 1.0f)); }

void MeshBuilder::face(const std::vector<Vec3>& corners, Vec3 outward) {
    if (corners.size() < 3) return;
    std::vector<Vec3> p;
    p.reserve(corners.size());
    for (const Vec3& c : corners) p.push_back(apply(c));
    outward = glm::mat3(transform_) * outward;
    // The normal of the whole outline (Newell's sum), so a nearly straight first corner does
    // not decide it.
    Vec3 n(0.0f);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n += Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    const float len = glm::length(n);
    if (len < 1e-9f) return;
    n /= len;
    const bool flip = glm::dot(n, outward) < 0;
    if (flip) n = -n;
    const auto base = static_cast<std::uint32_t>(positions_.size());
    for (const Vec3& q : p) {
        positions_.push_back(q);
        normals_.push_back(n);
        colors_.push_back(color_);
    }
    auto& idx = indices_[subMesh_];
    for (std::uint32_t i = 1; i + 1 < p.size(); ++i) {
        // A triangle (0, i, i+1) has its cross product along the outline's own normal; the
        // renderer's front faces have the cross product of (p1 - p0, p2 - p0) pointing out.
        if (!flip) idx.insert(idx.end(), {base, base + i, base + i + 1});
        else idx.insert(idx.end(), {base, base + i + 1, base + i});
    }
}

void MeshBuilder::box(Vec3 c, Vec3 s) {
    const Vec3 h = s * 0.5f;
    const Vec3 lo = c - h, hi = c + h;
    face({{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}, {0, 0, -1});
    face({{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, {0, 0, 1});
    face({{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}}, {-1, 0, 0});
    face({{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}}, {1, 0, 0});
    face({{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, {0, 1, 0});
    face({{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}, {0, -1, 0});
}

void MeshBuilder::prism(const std::vector<Vec2>& outline, float x0, float x1, float bevel) {
    const std::size_t n = outline.size();
    if (n < 3) return;
    float top = outline[0].y, bottom = outline[0].y;
    Vec2 mid(0.0f);
    for (const Vec2& p : outline) {
        top = std::max(top, p.y);
        bottom = std::min(bottom, p.y);
        mid += p / static_cast<float>(n);
    }
    // The sides lean in toward the top by `bevel`.
    auto inset = [&](const Vec2& p) { return top > bottom ? bevel * (p.y - bottom) / (top - bottom) : 0.0f; };
    std::vector<Vec3> left, right;
    for (const Vec2& p : outline) {
        const float in = inset(p);
        left.push_back({x0 + in, p.y, p.x});
        right.push_back({x1 - in, p.y, p.x});
    }
    face(left, {-1, 0, 0});
    face(right, {1, 0, 0});
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Vec2 edgeMid = (outline[i] + outline[j]) * 0.5f;
        const Vec2 out = edgeMid - mid;
        face({left[i], left[j], right[j], right[i]}, {0, out.y, out.x});
    }
}

void MeshBuilder::cylinderX(Vec3 c, float r, float w, int segments, bool caps, float shift) {
    if (segments < 3) return;
    const float h = w / 2;
    std::vector<Vec3> capL, capR;
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTau * (static_cast<float>(i) + shift) / static_cast<float>(segments);
        const float a1 = kTau * (static_cast<float>(i) + 1 + shift) / static_cast<float>(segments);
        const Vec3 p0(0, std::cos(a0) * r, std::sin(a0) * r), p1(0, std::cos(a1) * r, std::sin(a1) * r);
        const Vec3 out = (p0 + p1) * 0.5f;
        face({c + p0 + Vec3(-h, 0, 0), c + p1 + Vec3(-h, 0, 0), c + p1 + Vec3(h, 0, 0), c + p0 + Vec3(h, 0, 0)}, out);
        capL.push_back(c + p0 + Vec3(-h, 0, 0));
        capR.push_back(c + p0 + Vec3(h, 0, 0));
    }
    if (caps) {
        face(capL, {-1, 0, 0});
        face(capR, {1, 0, 0});
    }
}

void MeshBuilder::cylinderY(Vec3 c, float r, float height, int segments, bool caps) {
    if (segments < 3) return;
    const float h = height / 2;
    std::vector<Vec3> capB, capT;
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec3 p0(std::cos(a0) * r, 0, std::sin(a0) * r), p1(std::cos(a1) * r, 0, std::sin(a1) * r);
        face({c + p0 + Vec3(0, -h, 0), c + p1 + Vec3(0, -h, 0), c + p1 + Vec3(0, h, 0), c + p0 + Vec3(0, h, 0)},
             (p0 + p1) * 0.5f);
        capB.push_back(c + p0 + Vec3(0, -h, 0));
        capT.push_back(c + p0 + Vec3(0, h, 0));
    }
    if (caps) {
        face(capB, {0, -1, 0});
        face(capT, {0, 1, 0});
    }
}

void MeshBuilder::ringX(Vec3 c, float inner, float outer, int segments, float facing) {
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTau * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = kTau * static_cast<float>(i + 1) / static_cast<float>(segments);
        const Vec3 d0(0, std::cos(a0), std::sin(a0)), d1(0, std::cos(a1), std::sin(a1));
        face({c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner}, {facing, 0, 0});
    }
}

Mesh MeshBuilder::build(std::string name) const {
    Mesh m(std::move(name));
    m.setVertices(positions_);
    m.setNormals(normals_);
    m.setColors(colors_);
    m.setSubMeshCount(indices_.size());
    for (std::size_t s = 0; s < indices_.size(); ++s) m.setTriangles(indices_[s], s);
    m.recalculateBounds();
    return m;
}

}  // namespace rv
