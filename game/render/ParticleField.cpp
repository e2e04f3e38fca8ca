/*
 * Keeps short-lived puffs and lasting ground strips as plain lists and turns each list into one
 * mesh. Callers add through emit and mark at any time; lateUpdate then ages and moves the puffs
 * and rebuilds the meshes. The puff mesh is rebuilt each frame while there are puffs, the strip
 * mesh only after a new mark. Both Mesh objects are made once in awake and refilled in place, so
 * their filters keep pointing at the right ones.
 */
#include "game/render/ParticleField.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

namespace {

constexpr const char* kFieldNode = "Effects";
const Color kMarkColour{0.09f, 0.09f, 0.095f, 1};

// Makes a child with its own mesh and material and hands the mesh back through the reference, so
// the caller can refill what the filter draws. The node starts inactive because the mesh is still
// empty.
SceneNode* drawNode(SceneNode& parent, const char* name, std::shared_ptr<Mesh>& mesh) {
    SceneNode* n = parent.createChild(name);
    mesh = std::make_shared<Mesh>(name);
    n->addComponent<MeshFilter>()->mesh = mesh;
    auto m = std::make_shared<Material>("standard");
    m->castShadows = false;
    n->addComponent<MeshRenderer>()->material = std::move(m);
    n->setActive(false);
    return n;
}

}  // namespace

void ParticleField::awake() {
    // The list never grows past this, so emit does not cause a reallocation.
    puffs_.reserve(kMaxPuffs);
    puffNode_ = drawNode(node(), "Puffs", puffMesh_);
    markNode_ = drawNode(node(), "SkidMarks", markMesh_);
}

// When full, age is judged as a share of life, not in seconds: a puff aged 0.9 of 1 s gives way
// before one aged 2 of 4 s. The life of a puff must be above zero for this division.
void ParticleField::emit(const Puff& p) {
    if (puffs_.size() < kMaxPuffs) {
        puffs_.push_back(p);
        return;
    }
    // Full: the oldest gives way.
    auto oldest = std::max_element(puffs_.begin(), puffs_.end(),
                                   [](const Puff& a, const Puff& b) { return a.age / a.life < b.age / b.life; });
    *oldest = p;
}

void ParticleField::mark(Vec3 a, Vec3 b, float width) {
    // A strip under a millimetre has no useful direction and would only use up the budget.
    if (glm::length(b - a) < 1e-3f) return;
    // Once the list is full it works as a ring: nextMark_ is still 0 at the first overwrite, which
    // is the oldest strip, and after slot 239 it returns to 0.
    if (marks_.size() < kMaxMarks) marks_.push_back({a, b, width});
    else marks_[nextMark_] = {a, b, width}, nextMark_ = (nextMark_ + 1) % kMaxMarks;
    marksChanged_ = true;
}

void ParticleField::lateUpdate() {
    const float dt = engine().time.deltaTime;
    // With no time passed the puffs hold still, but they are still drawn.
    if (dt > 0) {
        for (Puff& p : puffs_) {
            p.age += dt;
            p.position += p.velocity * dt;
            // At a step of 0.02 s the factor is 0.97. The clamp matters for steps above two thirds
            // of a second, where the factor would turn negative and throw the puff backwards.
            p.velocity *= std::max(0.0f, 1.0f - 1.5f * dt);  // the air slows it
            p.size += p.growth * dt;
        }
        // Runs before the rebuild, so puffs that have just outlived their life do not reach the
        // shrink factor with a negative value.
        std::erase_if(puffs_, [](const Puff& p) { return p.age >= p.life; });
    }
    rebuildPuffs();
    if (marksChanged_) rebuildMarks();
}

void ParticleField::rebuildPuffs() {
    SceneNode* n = puffNode_.get();
    if (!n) return;
    if (puffs_.empty()) {
        if (n->activeSelf()) n->setActive(false);
        return;
    }
    // A diamond per puff: eight flat faces, shrinking to nothing over the last part of its life.
    static const Vec3 kTips[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vec3> pos, nrm;
    std::vector<Color> col;
    std::vector<std::uint32_t> idx;
    // Eight faces of three vertices each make 24 vertices, and as many indices, per puff.
    pos.reserve(puffs_.size() * 24), nrm.reserve(puffs_.size() * 24), col.reserve(puffs_.size() * 24),
        idx.reserve(puffs_.size() * 24);
    for (const Puff& p : puffs_) {
        const float t = p.age / p.life;
        // Full radius until two thirds of the life, then a straight run down to zero: at t = 0.9
        // the factor is 0.3.
        const float r = 0.5f * p.size * std::min(1.0f, (1 - t) * 3);
        // Taking one tip from each axis pair gives the 2 x 2 x 2 = 8 faces.
        for (int sx : {0, 1})
            for (int sy : {2, 3})
                for (int sz : {4, 5}) {
                    Vec3 a = kTips[sx], b = kTips[sy], c = kTips[sz];
                    const Vec3 nn = glm::normalize(a + b + c);
                    // Clockwise seen from outside, as the renderer draws front faces.
                    if (glm::dot(glm::cross(b - a, c - a), nn) < 0) std::swap(b, c);
                    // Corners are not shared between faces, since each face needs its own flat
                    // normal.
                    const auto base = static_cast<std::uint32_t>(pos.size());
                    for (const Vec3& v : {a, b, c}) {
                        pos.push_back(p.position + v * r);
                        nrm.push_back(nn);
                        col.push_back(p.colour);
                    }
                    idx.insert(idx.end(), {base, base + 1, base + 2});
                }
    }
    puffMesh_->clear();
    puffMesh_->setVertices(std::move(pos));
    puffMesh_->setNormals(std::move(nrm));
    puffMesh_->setColors(std::move(col));
    puffMesh_->setTriangles(std::move(idx));
    if (!n->activeSelf()) n->setActive(true);
}

void ParticleField::rebuildMarks() {
    marksChanged_ = false;
    SceneNode* n = markNode_.get();
    if (!n) return;
    std::vector<Vec3> pos, nrm;
    std::vector<Color> col;
    std::vector<std::uint32_t> idx;
    for (const Mark& m : marks_) {
        const Vec3 along = m.b - m.a;
        // The level direction across the strip, half the width long: a strip along z with width
        // 0.2 gives (0.1, 0, 0). The tiny x term keeps normalize from dividing by zero when the
        // strip runs straight up or down.
        Vec3 side = glm::normalize(Vec3(along.z, 0, -along.x) + Vec3(1e-6f, 0, 0)) * (m.width / 2);
        const auto base = static_cast<std::uint32_t>(pos.size());
        for (const Vec3& v : {m.a - side, m.a + side, m.b + side, m.b - side}) {
            pos.push_back(v);
            nrm.push_back({0, 1, 0});
            col.push_back(kMarkColour);
        }
        // Facing up whichever way the strip runs.
        if (glm::cross(pos[base + 1] - pos[base], pos[base + 2] - pos[base]).y > 0)
            idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    markMesh_->clear();
    markMesh_->setVertices(std::move(pos));
    markMesh_->setNormals(std::move(nrm));
    markMesh_->setColors(std::move(col));
    markMesh_->setTriangles(std::move(idx));
    n->setActive(!marks_.empty());
}

// A node of that name without a field gets one added, so later calls return the same field.
ParticleField& ParticleField::fieldFor(Scene& scene) {
    SceneNode* n = scene.find(kFieldNode);
    if (!n) n = scene.createNode(kFieldNode);
    if (auto* f = n->getComponent<ParticleField>()) return *f;
    return *n->addComponent<ParticleField>();
}

RV_REFLECT(ParticleField) {}

}  // namespace rv::game
