/*
 * Builds the lamps by stepping along each lit road and appending boxes to two shared vertex and
 * index lists, one for posts and arms, one for heads. Only after the last road do these lists
 * become two mesh nodes, beside one light node per lamp, under a common root. lightStreetLamps
 * later finds its targets among that root's direct children, by Light component and by node name,
 * so the hierarchy built here must keep that shape.
 */
#include "game/world/StreetLamps.h"

#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"

#include <cmath>

namespace rv::game {
namespace {

constexpr float kSpacing = 32;   // metres between lamps along a road
constexpr float kHeight = 6.5f;  // of the head above the road
const Color kLampLight{1.0f, 0.82f, 0.55f, 1};

// Metres from the centre line to the post; a negative result makes placeStreetLamps skip the road.
// A 7 m wide town road gives 4.2.
float sideOffset(const RoadEdge& e) {
    if (e.style == "town") return e.width / 2 + 0.7f;  // on the pavement, by the kerb
    if (e.style == "village") return e.width / 2 + 1.6f;
    if (e.style == "port") return e.width / 2 + 2.0f;
    return -1;  // no lamps
}

void addBox(std::vector<Vec3>& v, std::vector<std::uint32_t>& idx, const Mat4& t) {
    static const Mesh unit = PrimitiveMesh::makeBox();
    // Taken before the new vertices go in, so the box's indices point at its own corners: with 24
    // vertices present, index 0 becomes 24.
    const auto base = static_cast<std::uint32_t>(v.size());
    for (const Vec3& p : unit.vertices()) v.push_back(Vec3(t * Vec4(p, 1)));
    for (std::uint32_t k : unit.triangles()) idx.push_back(base + k);
}

// Moves from v and idx, so the caller must not rely on their contents afterwards. Normals are
// computed last because they need both vertices and triangles.
SceneNode* meshChild(SceneNode& parent, const char* name, std::vector<Vec3>& v, std::vector<std::uint32_t>& idx,
                     Color colour) {
    SceneNode* n = parent.createChild(name);
    auto mesh = std::make_shared<Mesh>(name);
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(idx));
    mesh->recalculateNormals();
    n->addComponent<MeshFilter>()->mesh = std::move(mesh);
    n->addComponent<MeshRenderer>()->setColor(colour);
    return n;
}

}  // namespace

SceneNode* placeStreetLamps(SceneNode& parent, const RoadGraph& graph) {
    std::vector<Vec3> posts, heads;
    std::vector<std::uint32_t> postIdx, headIdx;
    SceneNode* root = nullptr;
    int count = 0;
    for (const RoadEdge& e : graph.edges()) {
        const float off = sideOffset(e);
        if (off < 0 || e.length() < kSpacing * 0.6f) continue;
        // Created at the first road that qualifies, so a graph without one adds no node and
        // returns nullptr.
        if (!root) root = parent.createChild("StreetLamps");
        int k = 0;
        // Starts half a spacing in and stops 4 m short of the end: a 100 m road gets lamps at 16,
        // 48 and 80.
        for (float s = kSpacing / 2; s < e.length() - 4; s += kSpacing, ++k) {
            const Vec3 dir = e.directionAt(s);
            Vec3 right(dir.z, 0, -dir.x);
            const float l = std::hypot(right.x, right.z);
            right = l > 1e-6f ? right / l : Vec3(1, 0, 0);
            const float side = k % 2 ? 1.0f : -1.0f;  // alternating sides
            const Vec3 foot = e.pointAt(s) + right * side * off;
            // Turns local +z away from the road, so negative z offsets below reach over it on
            // either side.
            const float yaw = std::atan2(right.x * side, right.z * side);
            const Mat4 at = glm::translate(Mat4(1), foot) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0));
            addBox(posts, postIdx,
                   at * glm::translate(Mat4(1), Vec3(0, kHeight / 2, 0)) *
                       glm::scale(Mat4(1), Vec3(0.16f, kHeight, 0.16f)));
            // The arm reaches over the road (towards -side), the head hangs at its end.
            addBox(posts, postIdx,
                   at * glm::translate(Mat4(1), Vec3(0, kHeight, -0.7f)) * glm::scale(Mat4(1), Vec3(0.1f, 0.1f, 1.5f)));
            addBox(heads, headIdx,
                   at * glm::translate(Mat4(1), Vec3(0, kHeight - 0.12f, -1.35f)) *
                       glm::scale(Mat4(1), Vec3(0.35f, 0.14f, 0.6f)));
            SceneNode* lamp = root->createChild("Lamp");
            // Sits 6.1 m above the foot, just under the head, whose centre is at 6.38 m.
            lamp->setPosition(Vec3(at * Vec4(0, kHeight - 0.4f, -1.35f, 1)));
            auto* light = lamp->addComponent<Light>();
            light->color = kLampLight;
            light->intensity = 0;  // dark by day
            light->range = 16;
            ++count;
        }
    }
    if (!root) return nullptr;
    meshChild(*root, "LampPosts", posts, postIdx, {0.22f, 0.23f, 0.25f, 1});
    meshChild(*root, "LampHeads", heads, headIdx, {0.75f, 0.75f, 0.72f, 1});
    return root;
}

void lightStreetLamps(SceneNode& lamps, bool on) {
    for (const auto& c : lamps.children()) {
        if (auto* l = c->getComponent<Light>()) l->intensity = on ? 1.1f : 0.0f;
        // The name must match the one given to meshChild; the heads' glow is switched apart from
        // the lights.
        if (c->name == "LampHeads")
            if (auto* r = c->getComponent<MeshRenderer>(); r && r->material)
                r->material->emissive = on ? Color{1.4f, 1.15f, 0.8f, 1} : Color{0, 0, 0, 1};
    }
}

}  // namespace rv::game
