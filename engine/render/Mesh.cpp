#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace rv {

// Neither bounds nor indices are revisited here; call setTriangles or recalculateBounds afterwards
// to bring the box up to date.
void Mesh::setVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    touch();
}

bool Mesh::checkChannel(std::size_t n, const char* channel) const {
    // Zero entries are accepted so that a setter given an empty vector removes its channel.
    if (n == 0 || n == vertices_.size()) return true;
    log("Mesh '" + name + "': " + channel + " has " + std::to_string(n) + " entries for " +
        std::to_string(vertices_.size()) + " vertices; set the vertices first");
    return false;
}

bool Mesh::setNormals(std::vector<Vec3> v) {
    if (!checkChannel(v.size(), "normals")) return false;
    normals_ = std::move(v);
    touch();
    return true;
}

bool Mesh::setTangents(std::vector<Vec4> v) {
    if (!checkChannel(v.size(), "tangents")) return false;
    tangents_ = std::move(v);
    touch();
    return true;
}

bool Mesh::setUv(std::vector<Vec2> v) {
    if (!checkChannel(v.size(), "uv")) return false;
    uv_ = std::move(v);
    touch();
    return true;
}

bool Mesh::setColors(std::vector<Color> v) {
    if (!checkChannel(v.size(), "colors")) return false;
    colors_ = std::move(v);
    touch();
    return true;
}

void Mesh::setSubMeshCount(std::size_t n) {
    subMeshes_.resize(n);
    touch();
}

std::vector<std::uint32_t> Mesh::triangles() const {
    std::vector<std::uint32_t> out;
    out.reserve(indexCount());
    for (auto& s : subMeshes_) out.insert(out.end(), s.begin(), s.end());
    return out;
}

std::size_t Mesh::indexCount() const {
    std::size_t n = 0;
    for (auto& s : subMeshes_) n += s.size();
    return n;
}

bool Mesh::setTriangles(std::vector<std::uint32_t> indices, std::size_t subMesh) {
    if (indices.size() % 3 != 0) {
        log("Mesh '" + name + "': " + std::to_string(indices.size()) + " indices is not a whole number of triangles");
        return false;
    }
    const std::size_t n = vertices_.size();
    // The checks come before the first change, so a refusal leaves the mesh intact. With 4
    // vertices, index 3 passes and 4 is refused.
    for (std::uint32_t i : indices) {
        if (i >= n) {
            log("Mesh '" + name + "': index " + std::to_string(i) + " is out of range for " + std::to_string(n) +
                " vertices");
            return false;
        }
    }
    // Skipped slots become empty sub-meshes: setting sub-mesh 2 on a mesh with none creates 0 and
    // 1 as empty lists.
    if (subMesh >= subMeshes_.size()) subMeshes_.resize(subMesh + 1);
    subMeshes_[subMesh] = std::move(indices);
    recalculateBounds();
    touch();
    return true;
}

Mesh::Channels Mesh::takeChannels() {
    Channels c{std::move(vertices_), std::move(normals_), std::move(tangents_), std::move(uv_), {}};
    if (!subMeshes_.empty()) c.indices = std::move(subMeshes_[0]);
    clear();
    return c;
}

bool Mesh::assign(Channels c, const Bounds& bounds) {
    clear();
    const std::size_t n = c.vertices.size();
    std::uint32_t highest = 0;
    for (std::uint32_t i : c.indices) highest = std::max(highest, i);  // one pass, no branch per index
    // Only the first mismatch is reported. highest is 0 for an empty list, so the range test also
    // asks for indices; otherwise a mesh with no vertices and no indices would fail on 0 >= 0.
    const char* fault = nullptr;
    if (!c.normals.empty() && c.normals.size() != n) fault = "normals do not match the positions";
    else if (!c.tangents.empty() && c.tangents.size() != n) fault = "tangents do not match the positions";
    else if (!c.uv.empty() && c.uv.size() != n) fault = "uv does not match the positions";
    else if (c.indices.size() % 3 != 0) fault = "the indices are not a whole number of triangles";
    else if (!c.indices.empty() && highest >= n) fault = "an index is out of range";
    if (fault) {
        log("Mesh '" + name + "': " + fault);
        return false;
    }
    vertices_ = std::move(c.vertices);
    normals_ = std::move(c.normals);
    tangents_ = std::move(c.tangents);
    uv_ = std::move(c.uv);
    subMeshes_.push_back(std::move(c.indices));
    bounds_ = bounds;
    touch();
    return true;
}

void Mesh::recalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: x values 2 and 5 give 2 to 5,
    // not 0 to 5.
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (auto& p : vertices_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds_.setMinMax(lo, hi);
}

void Mesh::recalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0.0f));
    for (auto& s : subMeshes_) {
        for (std::size_t t = 0; t + 2 < s.size(); t += 3) {
            const Vec3& a = vertices_[s[t]];
            const Vec3& b = vertices_[s[t + 1]];
            const Vec3& c = vertices_[s[t + 2]];
            // The cross product's length is twice the triangle's area, so summing it unnormalised
            // lets larger triangles weigh more at a shared vertex.
            Vec3 f = glm::cross(b - a, c - a);
            n[s[t]] += f;
            n[s[t + 1]] += f;
            n[s[t + 2]] += f;
        }
    }
    for (auto& v : n) {
        float len = glm::length(v);
        // A vertex that no triangle uses, or whose sum cancels out, points up instead of dividing
        // by zero.
        v = len > 0 ? v / len : Vec3(0, 1, 0);
    }
    normals_ = std::move(n);
    touch();
}

void Mesh::clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    uv_.clear();
    colors_.clear();
    subMeshes_.clear();
    bounds_ = Bounds();
    touch();
}

void Mesh::combineMeshes(const std::vector<CombineInstance>& parts, bool mergeSubMeshes) {
    std::size_t total = 0;
    bool anyNormals = false, anyTangents = false, anyUv = false, anyColors = false;
    for (auto& p : parts) {
        if (!p.mesh) continue;
        total += p.mesh->vertexCount();
        anyNormals |= !p.mesh->normals_.empty();
        anyTangents |= !p.mesh->tangents_.empty();
        anyUv |= !p.mesh->uv_.empty();
        anyColors |= !p.mesh->colors_.empty();
    }
    std::vector<Vec3> pos, nrm;
    std::vector<Vec4> tan;
    std::vector<Vec2> uvs;
    std::vector<Color> cols;
    if (anyColors) cols.reserve(total);
    pos.reserve(total);
    if (anyNormals) nrm.reserve(total);
    if (anyTangents) tan.reserve(total);
    if (anyUv) uvs.reserve(total);
    std::vector<std::vector<std::uint32_t>> subs;
    if (mergeSubMeshes) subs.resize(1);

    for (auto& p : parts) {
        if (!p.mesh) continue;
        const Mesh& m = *p.mesh;
        const std::size_t n = m.vertexCount();
        const auto base = static_cast<std::uint32_t>(pos.size());
        // The identity copies every channel bit for bit (the batcher relies on it).
        const bool identity = p.transform == Mat4(1.0f);
        const glm::mat3 linear(p.transform);
        const glm::mat3 normalMat = identity ? linear : glm::transpose(glm::inverse(linear));
        if (identity) pos.insert(pos.end(), m.vertices_.begin(), m.vertices_.end());
        else
            for (std::size_t i = 0; i < n; ++i) pos.push_back(Vec3(p.transform * Vec4(m.vertices_[i], 1.0f)));
        if (anyNormals) {
            const bool has = m.normals_.size() == n;
            for (std::size_t i = 0; i < n; ++i) {
                if (!has) nrm.push_back(Vec3(0, 1, 0));
                else if (identity) nrm.push_back(m.normals_[i]);
                else {
                    Vec3 v = normalMat * m.normals_[i];
                    float len = glm::length(v);
                    nrm.push_back(len > 0 ? v / len : v);
                }
            }
        }
        if (anyTangents) {
            const bool has = m.tangents_.size() == n;
            for (std::size_t i = 0; i < n; ++i) {
                Vec4 t = has ? m.tangents_[i] : Vec4(1, 0, 0, 1);
                tan.push_back(identity ? t : Vec4(linear * Vec3(t), t.w));
            }
        }
        if (anyUv) {
            const bool has = m.uv_.size() == n;
            for (std::size_t i = 0; i < n; ++i) uvs.push_back(has ? m.uv_[i] : Vec2(0.0f));
        }
        if (anyColors) {
            const bool has = m.colors_.size() == n;
            for (std::size_t i = 0; i < n; ++i) cols.push_back(has ? m.colors_[i] : Color{1, 1, 1, 1});
        }
        for (auto& s : m.subMeshes_) {
            std::vector<std::uint32_t>* dst;
            if (mergeSubMeshes) {
                dst = &subs[0];
            } else {
                subs.emplace_back();
                dst = &subs.back();
            }
            dst->reserve(dst->size() + s.size());
            for (std::uint32_t i : s) dst->push_back(base + i);
        }
    }
    vertices_ = std::move(pos);
    normals_ = std::move(nrm);
    tangents_ = std::move(tan);
    uv_ = std::move(uvs);
    colors_ = std::move(cols);
    subMeshes_ = std::move(subs);
    recalculateBounds();
    touch();
}

} // namespace rv
