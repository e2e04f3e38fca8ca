#include "game/world/RoadBarriers.h"

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "game/platform/Tags.h"
#include "game/world/OffRoadDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace rv::game {

namespace {

constexpr float kRailHeight = 0.8f;  // top of the rail above the ground
constexpr float kPostSpacing = 4.0f;
constexpr float kBoardLength = 4.0f;

/// The rails' looks, merged into one mesh per colour (hundreds of boxes, three draws).
struct Looks {
    std::vector<Vec3> v[3];
    std::vector<std::uint32_t> i[3];
    enum { Red, White, Grey };

    void box(int colour, const Mat4& place, Vec3 centre, Vec3 size) {
        static const Mesh unit = PrimitiveMesh::makeBox();
        const Mat4 t = place * glm::translate(Mat4(1), centre) * glm::scale(Mat4(1), size);
        auto base = static_cast<std::uint32_t>(v[colour].size());
        for (const Vec3& p : unit.vertices()) v[colour].push_back(Vec3(t * Vec4(p, 1)));
        for (std::uint32_t k : unit.triangles()) i[colour].push_back(base + k);
    }
    void build(SceneNode& parent) {
        const char* names[3] = {"RailBoardsRed", "RailBoardsWhite", "RailPosts"};
        const Color colours[3] = {{0.85f, 0.12f, 0.1f, 1}, {0.95f, 0.95f, 0.92f, 1}, {0.55f, 0.56f, 0.58f, 1}};
        for (int c = 0; c < 3; ++c) {
            if (i[c].empty()) continue;
            auto mesh = std::make_shared<Mesh>(names[c]);
            mesh->setVertices(v[c]);
            mesh->setTriangles(i[c]);
            mesh->recalculateNormals();
            SceneNode* n = parent.createChild(names[c]);
            n->addComponent<MeshFilter>()->mesh = std::move(mesh);
            n->addComponent<MeshRenderer>()->setColor(colours[c]);
        }
    }
};

/// A rail on posts from `a` to `b` on the ground (heights: the ground there): its collider a
/// node of its own, its looks added to `looks`.
void rail(SceneNode& parent, Looks& looks, Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float length = std::hypot(d.x, d.z);
    if (length < 1) return;
    SceneNode* n = parent.createChild("Rail");
    n->setPosition((a + b) * 0.5f);
    const Quat turn(glm::angleAxis(std::atan2(d.x, d.z), Vec3(0, 1, 0)));
    n->setRotation(turn);
    auto* c = n->addComponent<BoxCollider>();
    c->setSize({0.5f, kRailHeight + 0.4f, length});
    c->setCenter({0, (kRailHeight + 0.4f) / 2 - 0.2f, 0});
    const Mat4 place = glm::translate(Mat4(1), (a + b) * 0.5f) * glm::mat4_cast(turn);
    // Red and white boards along the rail, so it reads as a warning from afar.
    int boards = std::max(1, static_cast<int>(length / kBoardLength));
    float step = length / static_cast<float>(boards);
    for (int k = 0; k < boards; ++k)
        looks.box(k % 2 ? Looks::White : Looks::Red, place,
                  {0, kRailHeight - 0.2f, -length / 2 + step * (static_cast<float>(k) + 0.5f)}, {0.12f, 0.35f, step});
    int posts = static_cast<int>(length / kPostSpacing) + 1;
    for (int k = 0; k < posts; ++k)
        looks.box(Looks::Grey, place,
                  {0, kRailHeight / 2 - 0.1f, -length / 2 + length * static_cast<float>(k) / std::max(posts - 1, 1)},
                  {0.14f, kRailHeight + 0.2f, 0.14f});
}

Vec3 flat(Vec3 v) {
    v.y = 0;
    float l = std::hypot(v.x, v.z);
    return l > 1e-4f ? v / l : Vec3(0);
}

/// The direction an edge leaves node `n` in.
Vec3 leaving(const RoadEdge& e, int n) {
    if (e.points.size() < 2) return Vec3(0);
    return e.from == n ? flat(e.points[1] - e.points[0]) : flat(e.points[e.points.size() - 2] - e.points.back());
}

/// Metres from a road's centre to the outside of its pavement (towns) or its edge.
float outerEdge(const RoadEdge& e) {
    bool pavement = e.style == "town" || e.style == "village";
    return e.width / 2 + (pavement ? 3.2f : 0.0f);
}

}  // namespace

int buildRoadBarriers(SceneNode& root, const RoadGraph& g, const Scene& scene) {
    SceneNode* barriers = root.createChild("Barriers");
    Looks looks;
    int placed = 0;
    auto add = [&](Vec3 a, Vec3 b) {
        rail(*barriers, looks, a, b);
        ++placed;
    };
    const auto& edges = g.edges();
    for (std::size_t ni = 0; ni < g.nodes().size(); ++ni) {
        const RoadNode& node = g.nodes()[ni];
        const int n = static_cast<int>(ni);
        const Vec3 at = node.position;
        if (node.edges.size() == 1) {
            // A dead end: straight on runs off the road (or off a bay's end).
            const RoadEdge& e = edges[static_cast<std::size_t>(node.edges[0])];
            Vec3 ahead = -leaving(e, n), side(ahead.z, 0, -ahead.x);
            Vec3 c = at + ahead * 2.0f;
            float half = e.width / 2 + 0.5f;
            add(c - side * half, c + side * half);
            continue;
        }
        if (node.onRoad) continue;  // a bay's mouth on a straight road
        // Where a road ends at another (a T) or turns sharply (a corner), straight on runs off
        // it: a rail across that way, just past the far edge of the road it meets, unless
        // another road goes on that way.
        for (int in : node.edges) {
            const RoadEdge& e = edges[static_cast<std::size_t>(in)];
            if (e.style == "bay") continue;  // nobody drives out of a bay at speed
            Vec3 ahead = -leaving(e, n);
            bool goesOn = false;
            float far = 0;
            for (int out : node.edges) {
                if (out == in) continue;
                const RoadEdge& o = edges[static_cast<std::size_t>(out)];
                goesOn = goesOn || glm::dot(leaving(o, n), ahead) > 0.7f;
                far = std::max(far, outerEdge(o));
            }
            if (goesOn) continue;
            Vec3 across(ahead.z, 0, -ahead.x), c = at + ahead * (far + 2.5f);  // clear of the junction's disc
            float half = e.width / 2 + 6;
            Vec3 a = c - across * half, b = c + across * half;
            // Never on a road: a rail that would cross one (a roundabout's exit, a lane close by) is left out.
            bool clear = true;
            for (int k = 0; k <= 4 && clear; ++k)
                clear = !OffRoadDrag::onRoad(g, a + (b - a) * (static_cast<float>(k) / 4), 0.3f);
            if (clear) add(a, b);
        }
    }
    // The crash zones' sides that a road passes.
    std::vector<SceneNode*> zones;
    scene.forEachNode([&](SceneNode& z) {
        if (z.tag == tags::Crash && z.getComponent<BoxCollider>()) zones.push_back(&z);
    });
    for (SceneNode* zp : zones) {
        SceneNode& z = *zp;
        auto* trigger = z.getComponent<BoxCollider>();
        Vec3 half = trigger->size() * 0.5f, right = flat(z.right()), fwd = flat(z.forward());
        const float out = 1.8f;  // outside the zone's own kerbs
        for (int side = 0; side < 4; ++side) {
            Vec3 normal = side == 0 ? right : side == 1 ? -right : side == 2 ? fwd : -fwd;
            Vec3 tangent = side < 2 ? fwd : right;
            float depth = side < 2 ? half.x : half.z, span = side < 2 ? half.z : half.x;
            Vec3 mid = z.position() + normal * (depth + out);
            mid.y = 0;
            // Runs of the side with a road within reach, each one rail.
            float runStart = 0;
            bool inRun = false;
            const float step = 4;
            for (float t = -span; t <= span + step * 0.5f; t += step) {
                float tt = std::min(t, span);
                RoadPoint q = g.nearest(mid + tangent * tt);
                bool near = q.edge >= 0 && q.distance < kCrashRailReach;
                if (near && !inRun) runStart = tt, inRun = true;
                if ((!near || tt >= span) && inRun) {
                    Vec3 a = mid + tangent * runStart, b = mid + tangent * tt;
                    a.y = b.y = 0;  // on the open ground beside the road, which lies at 0
                    add(a, b);
                    inRun = false;
                }
            }
        }
    }
    looks.build(*barriers);
    return placed;
}

}  // namespace rv::game
