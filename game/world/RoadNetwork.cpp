/*
 * Turns a road graph into drawable and drivable geometry, then dresses the land beside the roads
 * by style. Each kind of thing is first gathered as triangles in a Build, next given texture
 * coordinates and baked light by surface(), and finally made into one scene node by meshNode().
 * awake() loads the graph and must succeed before anything is built; roads come first, scenery
 * second if wanted, and start() adds the barriers to the finished "Roads" node. The graph, the two
 * root nodes and the lamps are kept as members, and setEvening() and setWet() later find the
 * materials through the names given to those roots' children. Placement is random but driven by
 * one seeded generator, so the order of the draws is part of the result.
 */
#include "game/world/RoadNetwork.h"
#include "game/world/RoadBarriers.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "game/render/BillboardRegion.h"
#include "game/render/RoadBugFixer.h"
#include "game/world/StreetLamps.h"
#include "game/world/WorldTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace rv::game {
namespace {

// Heights are offsets from the graph's centre line and form a stack that keeps layers apart:
// verges at 0.02, asphalt 0.03, junction discs 0.034, markings 0.055, lifted markings 0.085,
// pavements 0.15, kerbs 0.17. Changing one value may bring two layers to the same height and make
// them flicker.
constexpr float kRoadLift = 0.03f;     // asphalt above its graph height (over the flat ground)
// Measured from the graph height like kRoadLift, so paint lies 0.055 - 0.03 = 0.025 m over the
// asphalt itself.
constexpr float kMarkLift = 0.055f;    // markings above the asphalt
constexpr float kMarkLiftedExtra = 0.03f;  // the lifted markings' further height
constexpr float kGroundLevel = -0.3f;  // embankments end a little below the ground

// Unit vector to the right of travel with the height dropped: heading +Z gives +X. A vertical or
// zero direction has no right side, so +X stands in and no division by zero happens.
Vec3 rightOf(const Vec3& dir) {
    Vec3 r(dir.z, 0, -dir.x);
    float l = std::hypot(r.x, r.z);
    return l > 1e-6f ? r / l : Vec3(1, 0, 0);
}

/// Triangles gathered for one merged mesh (texture coordinates and baked light by surface()).
struct Build {
    // Parallel arrays: uv and colour stay empty until surface() fills them to the length of v.
    // Geometry added after that leaves them short, and toMesh() then drops them.
    std::vector<Vec3> v;
    std::vector<std::uint32_t> i;
    std::vector<Vec2> uv;
    std::vector<Color> colour;

    // Corners are not shared with neighbouring quads, so surface() can give each quad its own
    // direction. The winding runs a, b, c, d; swapping the two sides turns the face downwards.
    void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
        // a-b along one side, d-c along the other; faces up for a road band laid left to right.
        auto base = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {a, b, c, d});
        i.insert(i.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Copies positions and triangles alone, moved by `t`; the indices are shifted by the vertices
    // already gathered. The source mesh's own texture coordinates and normals are not taken over.
    void add(const Mesh& m, const Mat4& t) {
        auto base = static_cast<std::uint32_t>(v.size());
        for (const Vec3& p : m.vertices()) v.push_back(Vec3(t * Vec4(p, 1)));
        for (std::uint32_t k : m.triangles()) i.push_back(base + k);
    }
    void box(const Vec3& centre, const Vec3& size, float yaw) {
        static const Mesh unit = PrimitiveMesh::makeBox();
        // Read right to left: scale, then turn about the vertical, then move. Turning before
        // scaling would shear a box whose sides differ in length.
        Mat4 t = glm::translate(Mat4(1), centre) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0)) * glm::scale(Mat4(1), size);
        add(unit, t);
    }
    // The tip is one vertex shared by the sides, followed by the rim; no base is laid, so the
    // underside is open and has to be sunk or hidden by the caller. The modulo joins the last side
    // to the first rim vertex.
    void cone(const Vec3& base, float radius, float height, int sides = 7) {
        auto b0 = static_cast<std::uint32_t>(v.size());
        v.push_back(base + Vec3(0, height, 0));
        for (int k = 0; k < sides; ++k) {
            float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(sides);
            v.push_back(base + Vec3(std::cos(a) * radius, 0, std::sin(a) * radius));
        }
        for (int k = 0; k < sides; ++k)
            i.insert(i.end(), {b0, b0 + 1 + static_cast<std::uint32_t>((k + 1) % sides), b0 + 1 + static_cast<std::uint32_t>(k)});
    }
};

/// A band along an edge between two offsets right of the centre line, at heights above it.
/// `keep(s)` says which stretches are laid (dashes, gaps at junctions).
template <class Keep>
void band(Build& b, const RoadEdge& e, float o1, float o2, float h1, float h2, Keep keep) {
    // A stretch is kept or dropped whole by its middle, so gaps begin and end at graph points.
    // Points at 4 m and 6 m are judged at s = 5. An edge with fewer than two points lays nothing.
    for (std::size_t k = 1; k < e.points.size(); ++k) {
        float s = (e.distances[k - 1] + e.distances[k]) / 2;
        if (!keep(s)) continue;
        Vec3 p0 = e.points[k - 1], p1 = e.points[k];
        // The sideways vectors are taken at the points, not per stretch, so two neighbouring
        // stretches end on the same cross section and a bend leaves no crack.
        Vec3 r0 = rightOf(e.directionAt(e.distances[k - 1])), r1 = rightOf(e.directionAt(e.distances[k]));
        Vec3 up(0, 1, 0);
        // The order faces up as long as o1 is less than o2, with negative offsets to the left of
        // the centre line.
        b.quad(p0 + r0 * o1 + up * h1, p1 + r1 * o1 + up * h1, p1 + r1 * o2 + up * h2, p0 + r0 * o2 + up * h2);
    }
}

/// A flat disc (polygon) at a node that fills where edges meet.
void disc(Build& b, const Vec3& centre, float radius, float lift) {
    // A fan of 20 triangles round a centre vertex, wound to face up like the bands it covers.
    const int n = 20;
    auto c0 = static_cast<std::uint32_t>(b.v.size());
    b.v.push_back(centre + Vec3(0, lift, 0));
    for (int k = 0; k < n; ++k) {
        float a = 6.2831853f * static_cast<float>(k) / n;
        b.v.push_back(centre + Vec3(std::cos(a) * radius, lift, std::sin(a) * radius));
    }
    for (int k = 0; k < n; ++k)
        b.i.insert(b.i.end(), {c0, c0 + 1 + static_cast<std::uint32_t>((k + 1) % n), c0 + 1 + static_cast<std::uint32_t>(k)});
}

/// A skirt from a disc's rim down to the ground, under raised junctions.
void skirt(Build& b, const Vec3& centre, float radius, float lift) {
    // Low junctions need no skirt; the same 0.3 m limit decides about embankments in buildRoads().
    if (centre.y < 0.3f) return;
    const int n = 20;
    // The foot moves out 1.8 m for each metre of drop, the same slope as the roads' embankments,
    // so the two run into each other. A node at 1.7 m drops 2 m to the ground level, which puts
    // the foot 3.6 m beyond the radius.
    float outer = radius + (centre.y - kGroundLevel) * 1.8f;
    for (int k = 0; k < n; ++k) {
        float a0 = 6.2831853f * static_cast<float>(k) / n, a1 = 6.2831853f * static_cast<float>(k + 1) / n;
        Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        // The top edge starts 2 cm below `lift`, tucked under the disc's rim so that the two
        // surfaces do not share a height.
        Vec3 top(0, centre.y + lift - 0.02f, 0), bottom(centre.x, kGroundLevel, centre.z);
        b.quad(Vec3(centre.x, 0, centre.z) + d0 * radius + top, Vec3(centre.x, 0, centre.z) + d1 * radius + top,
               bottom + d1 * outer, bottom + d0 * outer);
    }
}

// Texture coordinates and colours go in only when there is one per vertex, so a Build that skipped
// surface() still makes a valid plain mesh. The Build keeps its data, which buildRoads() needs
// afterwards for the collider.
std::shared_ptr<Mesh> toMesh(Build& b, const std::string& name) {
    auto m = std::make_shared<Mesh>(name);
    m->setVertices(b.v);
    m->setTriangles(b.i);
    m->recalculateNormals();
    if (b.uv.size() == b.v.size()) m->setUv(b.uv);
    if (b.colour.size() == b.v.size()) m->setColors(b.colour);
    return m;
}

/// How a generated surface is drawn: its picture, the light baked into it, its gloss.
struct Surface {
    WorldTexture texture = WorldTexture::Asphalt;
    float aoHeight = 0;      ///< metres above the ground up to which walls darken towards it (0: none)
    bool slopeSoil = false;  ///< soil shows through the grass on slopes
    bool casts = true;       ///< drawn into the sun's shadow map
    bool windows = false;    ///< lit panes glow at night
};

/// Texture coordinates in metres by each face's direction (the ground from above, walls along
/// their own length and up), and the baked light: walls darker near the ground, and for grass
/// the share of soil by the slope (in the colour's alpha).
void surface(Build& b, const Surface& look) {
    const float tile = worldTextureTile(look.texture);
    // House pictures repeat every 3 m upwards, the storey height used by houseWalls(), so one
    // picture covers one storey. Coordinates come from the world height, which works because
    // houses stand at height 0.
    const float tileUp = look.texture == WorldTexture::PlasterDoor || look.texture == WorldTexture::PlasterUpper ||
                                 look.texture == WorldTexture::BrickDoor || look.texture == WorldTexture::BrickUpper
                             ? 3.0f
                             : tile;
    std::vector<Vec3> faceNormal(b.v.size(), Vec3(0.0f));
    std::vector<char> seen(b.v.size(), 0);
    // The first triangle with a real area decides a vertex's direction, even where others share
    // it. Triangles of almost no area are skipped, as their normal could not be normalised; a
    // vertex with no other triangle keeps a zero normal and is treated as a wall.
    for (std::size_t t = 0; t + 2 < b.i.size(); t += 3) {
        const Vec3 &a = b.v[b.i[t]], &c1 = b.v[b.i[t + 1]], &c2 = b.v[b.i[t + 2]];
        Vec3 n = glm::cross(c1 - a, c2 - a);
        const float l = glm::length(n);
        if (l < 1e-9f) continue;
        n /= l;
        for (int k = 0; k < 3; ++k)
            if (!seen[b.i[t + k]]) seen[b.i[t + k]] = 1, faceNormal[b.i[t + k]] = n;
    }
    b.uv.resize(b.v.size());
    b.colour.assign(b.v.size(), Color{1, 1, 1, 1});
    for (std::size_t k = 0; k < b.v.size(); ++k) {
        const Vec3& p = b.v[k];
        const Vec3& n = faceNormal[k];
        // 0.7 is about a 45 degree slope: flatter faces, up or down, are mapped from above by x
        // and z, steeper ones as walls.
        if (std::abs(n.y) > 0.7f) {
            b.uv[k] = Vec2(p.x, p.z) / tile;
        } else {
            // The horizontal direction along the wall, at right angles to its normal: a wall
            // facing +X has its picture run along Z. A zero normal falls back to X.
            Vec2 along(-n.z, n.x);
            const float l = glm::length(along);
            along = l > 1e-6f ? along / l : Vec2(1, 0);
            b.uv[k] = Vec2(glm::dot(Vec2(p.x, p.z), along) / tile, p.y / tileUp);
            if (look.aoHeight > 0) {
                // Light rises from 0.58 at the ground to 1 at aoHeight and stays there: with a
                // height of 3.5, a vertex at 1.75 gets 0.58 + 0.42 * 0.5 = 0.79.
                const float f = 0.58f + 0.42f * std::clamp(p.y / look.aoHeight, 0.0f, 1.0f);
                b.colour[k] = Color{f, f, f, 1};
            }
        }
        // No soil while the normal's y is 0.93 or more, full soil from 0.68 down; 0.805 gives
        // half. This writes alpha alone and so leaves the baked light in the other channels as it
        // was.
        if (look.slopeSoil) b.colour[k].a = std::clamp((0.93f - n.y) / 0.25f, 0.0f, 1.0f);
    }
}

// An empty Build makes no node and returns null, so a map without, say, kerbs has no "Kerbs"
// child. Callers that use the result must check it.
SceneNode* meshNode(SceneNode& parent, const std::string& name, Build& b, Color colour) {
    if (b.i.empty()) return nullptr;
    SceneNode* n = parent.createChild(name);
    n->addComponent<MeshFilter>()->mesh = toMesh(b, name);
    n->addComponent<MeshRenderer>()->setColor(colour);
    return n;
}

/// A mesh node drawn with a generated picture (tinted by `colour`).
SceneNode* meshNode(SceneNode& parent, const std::string& name, Build& b, Color colour, const Surface& look) {
    if (b.i.empty()) return nullptr;
    // Has to run before the mesh is made, since toMesh() copies whatever coordinates and colours
    // are present at that moment.
    surface(b, look);
    SceneNode* n = meshNode(parent, name, b, colour);
    Material& m = *n->getComponent<MeshRenderer>()->material;
    m.mainTexture = worldTexture(look.texture);
    m.castShadows = look.casts;
    if (look.slopeSoil) {
        m.secondTexture = worldTexture(WorldTexture::Soil);
        m.enableKeyword("SLOPE_BLEND");
    }
    if (look.windows) m.enableKeyword("EMISSION_MASK");
    return n;
}

/// A house's walls: the ground storey (with doors) and the storeys above, apart, each with
/// its own picture.
void houseWalls(Build& ground, Build& upper, const Vec3& base, const Vec3& size, float yaw) {
    // A house 8 m high gets a 3 m ground box centred at 1.5 and a 5 m upper box centred at 5.5. A
    // remainder of 5 cm or less is left off rather than drawn as a sliver.
    const float storey = std::min(size.y, 3.0f);
    ground.box(base + Vec3(0, storey / 2, 0), Vec3(size.x, storey, size.z), yaw);
    if (size.y > storey + 0.05f)
        upper.box(base + Vec3(0, storey + (size.y - storey) / 2, 0), Vec3(size.x, size.y - storey, size.z), yaw);
}

struct Look {
    Color verge{0.33, 0.5, 0.24, 1};
    bool kerbs = false, pavement = false, edgeLines = true;
    float vergeWidth = 1.5f;
};

// The tests run in sequence and later ones overrule earlier ones: a village first takes the town's
// settings, then gives up the pavement and gets a green verge. An unknown style keeps the defaults
// in Look.
Look lookOf(const std::string& style) {
    Look l;
    if (style == "town" || style == "village") l.kerbs = l.pavement = true, l.verge = {0.62, 0.6, 0.56, 1};
    if (style == "village") l.pavement = false, l.verge = {0.36, 0.52, 0.26, 1};
    if (style == "port") l.verge = {0.55, 0.55, 0.53, 1}, l.vergeWidth = 3, l.kerbs = true;
    if (style == "mountain") l.verge = {0.45, 0.42, 0.36, 1};
    if (style == "forest") l.verge = {0.28, 0.42, 0.2, 1};
    if (style == "bay") l.edgeLines = false, l.verge = {0.6, 0.6, 0.58, 1};
    return l;
}

/// Metres around a node kept clear of lines and kerbs (where roads meet).
float clearRadius(const RoadGraph& g, int node) {
    const RoadNode& n = g.nodes()[static_cast<std::size_t>(node)];
    if (n.edges.size() < 2) return 0;
    float w = 0;
    for (int e : n.edges) w = std::max(w, g.edges()[static_cast<std::size_t>(e)].width);
    return w * 0.5f + 3.5f;
}

/// Horizontal metres from `p` to the nearest asphalt of the roads meeting `e` at its ends (not
/// `e` itself); negative inside it.
float toRoadsAt(const RoadGraph& g, const RoadEdge& e, const Vec3& p) {
    float best = 1e9f;
    for (int node : {e.from, e.to})
        for (int oi : g.nodes()[static_cast<std::size_t>(node)].edges) {
            const RoadEdge& o = g.edges()[static_cast<std::size_t>(oi)];
            if (&o == &e || o.style == "bay") continue;
            for (std::size_t k = 1; k < o.points.size(); ++k) {
                Vec2 a(o.points[k - 1].x, o.points[k - 1].z), ab = Vec2(o.points[k].x, o.points[k].z) - a, q(p.x, p.z);
                float l2 = glm::dot(ab, ab);
                // Clamping keeps the nearest point on the stretch; a stretch of zero length uses
                // its start, which avoids dividing by zero.
                float u = l2 > 0 ? std::clamp(glm::dot(q - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
                // Half the width turns the distance to the centre line into one to the asphalt's
                // side: 5 m from the middle of an 8 m road is 1 m.
                best = std::min(best, glm::length(q - (a + ab * u)) - o.width / 2);
            }
        }
    return best;
}

/// A parking bay's marks: white side lines and kerbs up to where it leaves the road, and a
/// stop line across a dead end, so a player sees the place to park from the road.
void bayMarks(Build& lines, Build& kerbs, const RoadGraph& g, const RoadEdge& e) {
    float hw = e.width / 2;
    for (float side : {-1.0f, 1.0f}) {
        // Makes a test for band(): is the point at offset `o` more than 0.3 m off the joining
        // roads? `o` is captured by value because the returned lambda outlives this call's
        // parameter.
        auto clearOfRoad = [&](float o) {
            return [&, o](float s) { return toRoadsAt(g, e, e.pointAt(s) + rightOf(e.directionAt(s)) * o) > 0.3f; };
        };
        float l0 = side * (hw - 0.4f), l1 = side * (hw - 0.25f), k0 = side * hw, k1 = side * (hw + 0.25f);
        // On the left side the offsets swap order, so min and max put them back left to right and
        // the face stays up: a 5 m bay has lines at 2.1 to 2.25 and at -2.25 to -2.1.
        band(lines, e, std::min(l0, l1), std::max(l0, l1), kMarkLift, kMarkLift, clearOfRoad(l0));
        band(kerbs, e, std::min(k0, k1), std::max(k0, k1), kRoadLift + 0.14f, kRoadLift + 0.14f, clearOfRoad(k1));
    }
    // Only the `to` end is tested, so a bay has to run from the road to its dead end to get a stop
    // line and an end kerb.
    if (g.nodes()[static_cast<std::size_t>(e.to)].edges.size() != 1) return;
    Vec3 end = e.points.back(), dir = e.directionAt(e.length()), r = rightOf(dir), up(0, 1, 0);
    Vec3 a = end - dir * 0.6f, b = end - dir * 0.25f;
    lines.quad(a - r * (hw - 0.25f) + up * kMarkLift, b - r * (hw - 0.25f) + up * kMarkLift, b + r * (hw - 0.25f) + up * kMarkLift,
               a + r * (hw - 0.25f) + up * kMarkLift);
    // Its top is at 0.03 + 0.14 = 0.17, level with the side kerbs, and the extra 0.5 m of width
    // covers their 0.25 m on both sides.
    kerbs.box(end + dir * 0.15f + up * (kRoadLift + 0.07f), Vec3(e.width + 0.5f, 0.14f, 0.3f), std::atan2(dir.x, dir.z));
}

} // namespace

RoadNetwork* RoadNetwork::find() {
    if (!Engine::hasCurrent()) return nullptr;
    return engine().findObjectOfType<RoadNetwork>();
}

void RoadNetwork::awake() {
    // Everything below depends on the graph; on failure graph_ stays empty, roads() gives null,
    // and no road or scenery nodes are made.
    graph_ = RoadGraph::load(graph, &error_);
    if (!graph_) {
        // A level without its roads has no traffic and no way to its goals: it cannot be played.
        if (Scene* s = scene()) engine().scenes().reportLoadFailure(*s, error_);
        else log("RoadNetwork: " + error_);
        return;
    }
    buildRoads();
    if (scenery) buildScenery();
}

namespace {
// Looks at direct children only and matches the start of their names, so "HouseWalls" also finds
// "HouseWallsUpper2" and "Markings" finds "MarkingsLifted". Renaming a mesh in the build methods
// silently cuts it off from evening and rain changes. A null root, as when scenery is off, is
// ignored.
void forRenderers(SceneNode* root, const std::initializer_list<const char*>& names,
                  const std::function<void(Material&)>& f) {
    if (!root) return;
    for (const auto& c : root->children())
        for (const char* n : names)
            if (c->name.rfind(n, 0) == 0)
                if (auto* r = c->getComponent<MeshRenderer>(); r && r->material) f(*r->material);
}
}  // namespace

void RoadNetwork::setEvening(bool lampsOn, float windowGlow) {
    if (SceneNode* lamps = lamps_.get()) lightStreetLamps(*lamps, lampsOn);
    // A warm tint scaled by the glow: 2 gives 2.5, 2 and 1.24 for red, green and blue, and 0 puts
    // the panes out.
    const Color glow{1.25f * windowGlow, 1.0f * windowGlow, 0.62f * windowGlow, 1};
    forRenderers(scenery_.get(), {"HouseWalls"}, [&](Material& m) { m.emissive = glow; });
}

void RoadNetwork::setWet(float gloss) {
    // Verges are not listed and so keep their gloss in the rain. Listed materials without a
    // picture or with another shader are set to 0 instead of the given value.
    forRenderers(roads_.get(), {"Asphalt", "Markings", "Kerbs", "Pavements"},
                 [&](Material& m) { m.gloss = m.mainTexture && m.shader == "standard" ? gloss : 0.0f; });
}

void RoadNetwork::buildRoads() {
    const RoadGraph& g = *graph_;
    Build asphalt, lines, kerbs, pavement;
    std::map<std::string, Build> verges;  // by style, each its own colour
    std::map<std::string, Color> vergeColour;
    for (const RoadEdge& e : g.edges()) {
        Look look = lookOf(e.style);
        float hw = e.width / 2;
        float clearFrom = clearRadius(g, e.from), clearTo = clearRadius(g, e.to);
        // True between the clear zones of both ends. On a 50 m edge with 7.5 m at the start and 0
        // at a loose end, that is from 7.5 to 50; an edge shorter than its two zones gets no lines
        // or kerbs at all.
        auto open = [&](float s) { return s > clearFrom && s < e.length() - clearTo; };
        auto all = [](float) { return true; };
        band(asphalt, e, -hw, hw, kRoadLift, kRoadLift, all);
        if (e.style == "bay") bayMarks(lines, kerbs, g, e);
        if (look.edgeLines) {
            band(lines, e, -hw + 0.25f, -hw + 0.4f, kMarkLift, kMarkLift, open);
            band(lines, e, hw - 0.4f, hw - 0.25f, kMarkLift, kMarkLift, open);
        }
        if (!e.oneWay && e.style != "bay") {
            // 3 m of paint, then a 3 m gap, counted from the edge's start. band() judges whole
            // stretches, so graph points must lie closer than 3 m for the dashes to come out
            // evenly.
            auto dash = [&](float s) { return open(s) && std::fmod(s, 6.0f) < 3.0f; };
            band(lines, e, -0.08f, 0.08f, kMarkLift, kMarkLift, dash);
            // Four lanes on 14 m give one divider on each side at 3.5 m. The whole-number division
            // means two or three lanes get none besides the centre line.
            for (int lane = 1; lane < e.lanes / 2; ++lane) {  // lane dividers of wide roads
                float o = e.width / static_cast<float>(e.lanes) * static_cast<float>(lane);
                band(lines, e, o - 0.07f, o + 0.07f, kMarkLift, kMarkLift, dash);
                band(lines, e, -o - 0.07f, -o + 0.07f, kMarkLift, kMarkLift, dash);
            }
        }
        // Where the verge begins. Kerbs do not move it, as they stand above the verge's inner
        // strip; a pavement pushes it out to its own far side.
        float out = hw;
        if (look.kerbs) {
            band(kerbs, e, -hw - 0.25f, -hw, kRoadLift + 0.14f, kRoadLift + 0.14f, open);
            band(kerbs, e, hw, hw + 0.25f, kRoadLift + 0.14f, kRoadLift + 0.14f, open);
        }
        if (look.pavement) {
            band(pavement, e, -hw - 3.2f, -hw - 0.25f, kRoadLift + 0.12f, kRoadLift + 0.12f, open);
            band(pavement, e, hw + 0.25f, hw + 3.2f, kRoadLift + 0.12f, kRoadLift + 0.12f, open);
            out = hw + 3.2f;
        }
        // Verges, then an embankment down to the ground where the road runs raised.
        Build& vb = verges[e.style];
        // Edges of one style share a Build and a colour, and both must exist before the node loop
        // adds skirts to them.
        vergeColour[e.style] = look.verge;
        // Verges run on through junctions, unlike lines and kerbs; lying 1 cm under the asphalt,
        // they are covered by the road they cross.
        band(vb, e, -out - look.vergeWidth, -out, kRoadLift - 0.01f, kRoadLift - 0.01f, all);
        band(vb, e, out, out + look.vergeWidth, kRoadLift - 0.01f, kRoadLift - 0.01f, all);
        for (std::size_t k = 1; k < e.points.size(); ++k) {
            Vec3 p0 = e.points[k - 1], p1 = e.points[k];
            // A stretch is skipped only if both ends are low, so a ramp gets its embankment from
            // the first raised point on.
            if (p0.y < 0.3f && p1.y < 0.3f) continue;
            Vec3 r0 = rightOf(e.directionAt(e.distances[k - 1])), r1 = rightOf(e.directionAt(e.distances[k]));
            float edge = out + look.vergeWidth;
            float w0 = edge + (p0.y - kGroundLevel) * 1.8f, w1 = edge + (p1.y - kGroundLevel) * 1.8f;
            // Takes an absolute height instead of an offset from the point, since the foot rests
            // on the ground level whatever the road's height.
            auto at = [](const Vec3& p, const Vec3& r, float o, float y) { return Vec3(p.x + r.x * o, y, p.z + r.z * o); };
            float t0 = p0.y + kRoadLift - 0.01f, t1 = p1.y + kRoadLift - 0.01f;
            vb.quad(at(p0, r0, edge, t0), at(p1, r1, edge, t1), at(p1, r1, w1, kGroundLevel), at(p0, r0, w0, kGroundLevel));
            // The left bank is listed from its foot inwards so that offsets still grow from left
            // to right and the face points up.
            vb.quad(at(p0, r0, -w0, kGroundLevel), at(p1, r1, -w1, kGroundLevel), at(p1, r1, -edge, t1), at(p0, r0, -edge, t0));
        }
    }
    for (std::size_t ni = 0; ni < g.nodes().size(); ++ni) {
        const RoadNode& n = g.nodes()[ni];
        if (n.edges.size() < 2) continue;
        float w = 0;
        for (int e : n.edges) w = std::max(w, g.edges()[static_cast<std::size_t>(e)].width);
        // Crossings get 1.5 m beyond half the widest road to round off the corners, a plain joint
        // just the half: 5.5 m or 4 m for an 8 m road. The further 4 mm of lift keeps the disc
        // from flickering against the bands below.
        float r = n.edges.size() >= 3 ? w * 0.5f + 1.5f : w * 0.5f;
        disc(asphalt, n.position, r, kRoadLift + 0.004f);
        Build& vb = verges[g.edges()[static_cast<std::size_t>(n.edges[0])].style];
        skirt(vb, n.position, r, kRoadLift);
    }

    SceneNode* root = node().createChild("Roads");
    roads_ = root;
    const Color white{1, 1, 1, 1};
    Surface ground;
    ground.casts = false;  // flat: it would only shadow itself
    ground.texture = WorldTexture::Asphalt;
    SceneNode* road = meshNode(*root, "Asphalt", asphalt, white, ground);
    // The road's pair of models under a road fixer: the markings laid just over the asphalt, and
    // the same markings lifted clear of it for graphics chips whose depth buffer is too coarse
    // for the first (the lines flicker through the asphalt there). The fixer shows the lifted
    // ones on every device.
    Surface paint = ground;
    paint.texture = WorldTexture::Paint;
    // Copied before meshNode() gives `lines` its coordinates; each copy then gets its own from
    // surface().
    Build liftedLines = lines;
    for (Vec3& p : liftedLines.v) p.y += kMarkLiftedExtra;
    SceneNode* marks = meshNode(*root, "Markings", lines, white, paint);
    SceneNode* lifted = meshNode(*root, "MarkingsLifted", liftedLines, white, paint);
    if (lifted) lifted->setActive(false);
    SceneNode* fixerNode = root->createChild("RoadFixer");
    fixerNode->setActive(false);  // woken once it knows its pair
    auto* fixer = fixerNode->addComponent<RoadBugFixer>();
    // Both are null on a map where no line was laid.
    fixer->roadStandard = marks;
    fixer->roadMali400 = lifted;
    fixerNode->setActive(true);
    Surface kerb = ground;
    kerb.texture = WorldTexture::Concrete;
    meshNode(*root, "Kerbs", kerbs, white, kerb);
    Surface paving = ground;
    paving.texture = WorldTexture::Paving;
    meshNode(*root, "Pavements", pavement, white, paving);
    // One driving surface: asphalt and verges (pavements and kerbs are looks only).
    Build drive = asphalt;
    for (auto& [style, vb] : verges) {
        // Must be read before the insert: the verge's indices count from zero and need shifting
        // past the vertices already in `drive`.
        auto base = static_cast<std::uint32_t>(drive.v.size());
        drive.v.insert(drive.v.end(), vb.v.begin(), vb.v.end());
        for (std::uint32_t k : vb.i) drive.i.push_back(base + k);
        // The verge's colour tints its picture: grass in the country, paving grey in town.
        const Color tint = vergeColour[style];
        Surface verge = ground;
        // Green must exceed red by 15 percent: the default 0.5 against 0.33 is grass, the town's
        // 0.6 against 0.62 is not. For grass the colour serves just to choose the picture, which
        // is then drawn untinted.
        const bool green = tint.g > tint.r * 1.15f;
        verge.texture =
            green ? WorldTexture::Grass : (style == "mountain" ? WorldTexture::Soil : WorldTexture::Concrete);
        verge.slopeSoil = false;  // flat: one picture read a pixel
        // Dividing by 0.7 brightens the tint to make up for the picture darkening it: the town's
        // red of 0.62 becomes about 0.89.
        const Color shade = green ? white : Color{tint.r / 0.7f, tint.g / 0.7f, tint.b / 0.7f, 1};
        meshNode(*root, "Verges_" + (style.empty() ? std::string("plain") : style), vb, shade, verge);
    }
    // The collider sits on the "Asphalt" node, so moving or disabling that node affects the
    // verges' driving surface too. Without asphalt there is none. The arrays are moved out,
    // leaving `drive` unusable afterwards.
    if (road) road->addComponent<MeshCollider>()->setMesh(std::move(drive.v), std::move(drive.i));
}

void RoadNetwork::start() {
    // The rails also follow the scene's crash zones, which are all there by the first frame.
    SceneNode* roads = node().find("Roads");
    // Finds the root by the name buildRoads() gave it; after a failed load there is no graph and
    // nothing happens.
    if (graph_ && roads && node().scene()) buildRoadBarriers(*roads, *graph_, *node().scene());
}

void RoadNetwork::buildScenery() {
    const RoadGraph& g = *graph_;
    // One generator serves all placement below. Adding, removing or reordering a single draw
    // changes everything placed after it, even with the same seed.
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    SceneNode* root = node().createChild("Scenery");
    scenery_ = root;
    lamps_ = placeStreetLamps(*root, g);
    SceneNode* solids = root->createChild("Solids");  // colliders of what a vehicle must not drive through

    Build walls[3], wallsUpper[3], roofs[2], fences, trunks, crowns, rocks, containers[4], sheds, hills, cranes;
    std::vector<std::pair<Vec3, float>> treeSpots;  // billboard trees: place, height
    std::vector<std::pair<Vec2, float>> taken;      // footprints already used: centre, radius
    for (const Ref<SceneNode>& ref : keepClear) {
        SceneNode* k = ref.get();
        if (!k) continue;
        // A circle of 16 m for the node, its children and their children; anything nested deeper
        // is not protected.
        auto keep = [&](const SceneNode& n) { taken.push_back({Vec2(n.position().x, n.position().z), 16.0f}); };
        keep(*k);
        for (const auto& c : k->children()) {
            keep(*c);
            for (const auto& cc : c->children()) keep(*cc);
        }
    }

    // Tests a place and, when it is free, reserves it in the same call. Call it once per object
    // and only when that object will really be placed, or the second call fails against the first
    // one's circle.
    auto clear = [&](const Vec3& p, float radius) {
        RoadPoint q = g.nearest(p);
        if (q.edge >= 0) {
            const RoadEdge& e = g.edges()[static_cast<std::size_t>(q.edge)];
            // Only the nearest road is tested. A tree of radius 2.5 beside an 8 m country road
            // needs 4 + 2 + 2.5 = 8.5 m from the centre line; beside one raised by 2 m the
            // embankment makes it 4 + 2 + 3.6 + 2.5 = 12.1.
            float margin = e.style == "bay" ? 10.0f : (lookOf(e.style).pavement ? 3.5f : 2.0f);
            if (q.distance < e.width / 2 + margin + radius) return false;
            // Raised roads: keep off the embankment.
            if (q.position.y > 0.5f && q.distance < e.width / 2 + 2 + q.position.y * 1.8f + radius) return false;
        }
        for (auto& [c, r] : taken)
            if (glm::length(c - Vec2(p.x, p.z)) < r + radius) return false;
        taken.push_back({Vec2(p.x, p.z), radius});
        return true;
    };
    // Colliders get nodes of their own because the drawn boxes are merged into shared meshes.
    // Houses, container stacks and sheds have them; trees, rocks, fences and cranes do not. The
    // node takes degrees while the meshes use radians.
    auto solid = [&](const Vec3& centre, const Vec3& size, float yaw) {
        SceneNode* s = solids->createChild("Solid");
        s->setPosition(centre);
        s->setLocalEulerAngles(Vec3(0, glm::degrees(yaw), 0));
        s->addComponent<BoxCollider>()->setSize(size);
    };

    for (const RoadEdge& e : g.edges()) {
        const std::string& st = e.style;
        if (st == "bay") continue;
        float spacing = st == "town" ? 15.0f : st == "village" ? 24.0f : st == "port" ? 16.0f : st == "forest" ? 9.0f : st == "mountain" ? 12.0f : 20.0f;
        // Starting half a spacing in keeps the first plot off the junction: with 20 m on a 50 m
        // edge, plots fall at 10 and 30.
        for (float s = spacing / 2; s < e.length(); s += spacing) {
            Vec3 p = e.pointAt(s), dir = e.directionAt(s), r = rightOf(dir);
            // Turns a box's own Z along the road, which is why fences give their length as z.
            float yaw = std::atan2(dir.x, dir.z);
            for (float side : {-1.0f, 1.0f}) {
                float hw = e.width / 2;
                if (st == "town" || st == "village") {
                    float depth = uni(7, 10), front = uni(8, 12);
                    float off = hw + (st == "town" ? 4.5f : 7.0f) + depth / 2;
                    Vec3 c = p + r * side * off;
                    // Scenery stands on the flat ground even beside a raised road, and the wall
                    // pictures and shading count on that.
                    c.y = 0;
                    if (uni(0, 1) < (st == "town" ? 0.82f : 0.5f)) {
                        // A taken plot is left empty; no other place is tried.
                        if (!clear(c, std::max(depth, front) * 0.55f)) continue;
                        float h = st == "town" ? uni(5, 11) : uni(3.5f, 5);
                        // The upper limit just under 3 keeps the truncated value at 0, 1 or 2,
                        // inside the arrays. The roof and container choices below use the same
                        // trick.
                        const int kind = static_cast<int>(uni(0, 2.99f));
                        houseWalls(walls[kind], wallsUpper[kind], c, Vec3(front, h, depth), yaw);
                        roofs[static_cast<int>(uni(0, 1.99f))].box(c + Vec3(0, h + 0.4f, 0), Vec3(front + 0.6f, 0.8f, depth + 0.6f), yaw);
                        solid(c + Vec3(0, h / 2, 0), Vec3(front, h, depth), yaw);
                        // Starts from the road point, not from `c`, so the fence follows the
                        // road's height. Its length is 0.8 of the spacing, 19.2 m of 24, which
                        // leaves gaps between plots.
                        if (st == "village") fences.box(p + r * side * (hw + 3.2f) + Vec3(0, 0.5f, 0), Vec3(0.12f, 1.0f, spacing * 0.8f), yaw);
                    } else if (clear(c, 2.5f)) {
                        treeSpots.push_back({c, uni(6, 9)});
                    }
                } else if (st == "country") {
                    if (uni(0, 1) < 0.55f) fences.box(p + r * side * (hw + 3.0f) + Vec3(0, 0.55f, 0), Vec3(0.1f, 0.25f, spacing), yaw);
                    Vec3 c = p + r * side * (hw + uni(8, 20));
                    c.y = 0;
                    if (clear(c, 2.5f)) treeSpots.push_back({c, uni(6, 10)});
                } else if (st == "port") {
                    // Container stacks and sheds behind the road.
                    Vec3 c = p + r * side * (hw + 10);
                    c.y = 0;
                    if (uni(0, 1) < 0.7f) {
                        if (!clear(c, 7)) continue;
                        // One to three tiers, each 2.6 m high with centres at 1.3, 3.9 and 6.5.
                        // One collider covers the stack: three tiers make it 7.8 m high, centred
                        // at 3.9.
                        int tiers = 1 + static_cast<int>(uni(0, 2.99f));
                        for (int t = 0; t < tiers; ++t)
                            containers[static_cast<int>(uni(0, 3.99f))].box(c + Vec3(0, 1.3f + 2.6f * static_cast<float>(t), 0),
                                                                           Vec3(2.5f, 2.6f, 12), yaw);
                        solid(c + Vec3(0, 1.3f * static_cast<float>(tiers), 0), Vec3(2.5f, 2.6f * static_cast<float>(tiers), 12), yaw);
                    } else if (clear(c + r * side * 8.0f, 12)) {
                        Vec3 sc = c + r * side * 8.0f;
                        sheds.box(sc + Vec3(0, 4, 0), Vec3(16, 8, 22), yaw);
                        solid(sc + Vec3(0, 4, 0), Vec3(16, 8, 22), yaw);
                    }
                } else {  // mountain and forest: pines close by, rocks on the slopes
                    // This branch also takes styles not named above, which get pines at the
                    // default 20 m spacing.
                    Vec3 c = p + r * side * (hw + uni(4, 16));
                    c.y = 0;
                    if (st == "mountain" && uni(0, 1) < 0.35f) {
                        // The height term moves the rock past the embankment's foot before the
                        // random distance is added.
                        Vec3 rc = p + r * side * (hw + 3 + p.y * 1.8f + uni(4, 14));
                        rc.y = 0;
                        float size = uni(3, 7);
                        // Sunk by a tenth of its size so no gap shows below: a rock of size 5
                        // reaches from -0.5 to 4.
                        if (clear(rc, size)) rocks.box(rc + Vec3(0, size * 0.35f, 0), Vec3(size, size * 0.9f, size * 1.2f), uni(0, 3));
                        continue;
                    }
                    if (!clear(c, 1.8f)) continue;
                    float h = uni(7, 13);
                    trunks.box(c + Vec3(0, 1, 0), Vec3(0.4f, 2, 0.4f), 0);
                    // The crown starts at 1.5 m and swallows the upper half metre of the 2 m
                    // trunk, hiding the cone's open base. For h = 10 it is 2.2 m in radius with
                    // its tip at 11.5.
                    crowns.cone(c + Vec3(0, 1.5f, 0), h * 0.22f, h);
                }
            }
        }
    }

    // Big shapes away from the roads: hills in the country, mountains round the pass, cranes on the quay.
    bool country = false, mountain = false, port = false;
    Vec3 lo(1e9f), hi(-1e9f);
    // The map's extent comes from the nodes alone, so a curve bulging between two nodes is not
    // counted.
    for (const RoadNode& n : g.nodes()) lo = glm::min(lo, n.position), hi = glm::max(hi, n.position);
    for (const RoadEdge& e : g.edges()) {
        country = country || e.style == "country";
        mountain = mountain || e.style == "mountain";
        port = port || e.style == "port";
    }
    if (country || mountain) {
        // Sixty tries, not sixty shapes: a place too near a road or another footprint is dropped.
        // Running after the roadside loop lets houses and trees claim their ground first.
        for (int k = 0; k < 60; ++k) {
            Vec3 c(uni(lo.x - 60, hi.x + 60), 0, uni(lo.z - 60, hi.z + 60));
            // On a map with both styles, mountain sizes and cones win.
            float radius = mountain ? uni(30, 70) : uni(25, 55), height = mountain ? uni(30, 80) : uni(6, 16);
            if (!clear(c, radius)) continue;
            if (mountain) {
                // The base lies 1 m under the ground so that the cone's open underside stays out
                // of sight.
                rocks.cone(c + Vec3(0, -1, 0), radius, height, 9);
            } else {
                static const Mesh dome = PrimitiveMesh::makeSphere(14, 8);
                hills.add(dome, glm::translate(Mat4(1), c) * glm::scale(Mat4(1), Vec3(radius * 2, height * 2, radius * 2)));
            }
        }
    }
    if (port) {
        for (const RoadEdge& e : g.edges()) {
            if (e.id.rfind("quay", 0) != 0) continue;
            // Cranes stand every 70 m from 20 m on: at 20, 90 and 160 on a 200 m quay. They
            // neither test nor reserve their ground through clear().
            for (float s = 20; s < e.length(); s += 70) {
                Vec3 p = e.pointAt(s), r = rightOf(e.directionAt(s));
                float side = p.x > (lo.x + hi.x) / 2 ? 1.0f : -1.0f;  // the water side
                // The sign of r.x first makes the sideways vector point to +X, then `side` turns
                // it away from the map's middle. In the eastern half with r.x = -1, the two signs
                // give +X whichever way the edge was drawn.
                Vec3 c = p + r * (side * (r.x >= 0 ? 1.0f : -1.0f)) * (e.width / 2 + 9);
                c.y = 0;
                for (float dz : {-5.0f, 5.0f})
                    for (float dx : {-4.0f, 4.0f}) cranes.box(c + Vec3(dx, 12, dz), Vec3(0.8f, 24, 0.8f), 0);
                cranes.box(c + Vec3(6, 24, 0), Vec3(34, 1.6f, 2.2f), 0);
            }
        }
    }

    const Color white{1, 1, 1, 1};
    // Walls: two plasters and a brick, darker towards the ground, their lit panes glowing at night.
    const Color wallTint[3] = {{0.96, 0.88, 0.72, 1}, {1, 1, 1, 1}, {0.98, 0.97, 0.95, 1}};
    // The index ties together the wall Builds, the tint and the picture chosen here, so a new kind
    // of house needs an entry in each.
    for (int k = 0; k < 3; ++k) {
        const bool brick = k == 1;
        Surface wall;
        wall.aoHeight = 3.5f;
        wall.windows = true;
        wall.texture = brick ? WorldTexture::BrickDoor : WorldTexture::PlasterDoor;
        meshNode(*root, "HouseWalls" + std::to_string(k), walls[k], wallTint[k], wall);
        wall.texture = brick ? WorldTexture::BrickUpper : WorldTexture::PlasterUpper;
        // The upper storeys start 3 m up, so they take no darkening towards the ground.
        wall.aoHeight = 0;
        meshNode(*root, "HouseWallsUpper" + std::to_string(k), wallsUpper[k], wallTint[k], wall);
    }
    Surface tiles;
    tiles.texture = WorldTexture::RoofTiles;
    meshNode(*root, "Roofs0", roofs[0], {0.68, 0.26, 0.18, 1}, tiles);
    meshNode(*root, "Roofs1", roofs[1], {0.36, 0.34, 0.36, 1}, tiles);
    Surface wood;
    wood.texture = WorldTexture::Bark;
    meshNode(*root, "Fences", fences, {0.9, 0.75, 0.6, 1}, wood);
    // Set after the fences are made: surface() reads the value during meshNode(), so this shading
    // reaches the trunks alone.
    wood.aoHeight = 1.2f;
    meshNode(*root, "Trunks", trunks, white, wood);
    Surface needles;
    needles.texture = WorldTexture::Needles;
    meshNode(*root, "Pines", crowns, white, needles);
    Surface stone;
    stone.texture = WorldTexture::Rock;
    meshNode(*root, "Rocks", rocks, white, stone);
    Surface hillside;
    hillside.texture = WorldTexture::Grass;
    hillside.slopeSoil = true;
    meshNode(*root, "Hills", hills, white, hillside);
    Surface metal;
    metal.texture = WorldTexture::Corrugated;
    metal.aoHeight = 2.5f;
    meshNode(*root, "Sheds", sheds, {0.72, 0.76, 0.8, 1}, metal);
    // The plain overload: no picture, coordinates or baked light, just the colour.
    meshNode(*root, "Cranes", cranes, {0.95, 0.7, 0.1, 1});
    const Color boxColours[4] = {{0.8, 0.25, 0.18, 1}, {0.2, 0.45, 0.78, 1}, {0.25, 0.6, 0.35, 1}, {0.92, 0.6, 0.2, 1}};
    // The darkening ends at 2.5 m, within the lowest 2.6 m container, so those stacked above are
    // evenly lit.
    for (int k = 0; k < 4; ++k) meshNode(*root, "Containers" + std::to_string(k), containers[k], boxColours[k], metal);

    // Without a region the gathered spots are dropped and no billboard trees appear, though their
    // footprints have already kept other scenery away.
    if (SceneNode* region = treeRegion.get(); region && !treeSpots.empty()) {
        auto quad = PrimitiveMesh::quad();
        Vec3 origin = region->position();
        for (auto& [spot, h] : treeSpots) {
            SceneNode* t = region->createChild("RoadTree");
            // Subtracting the region's position makes the spot local, which holds for a region
            // that is neither turned nor scaled. Raising by half the height puts the quad's foot
            // on the ground: a tree of 8 m is centred at 4 and is 4 m wide.
            t->setLocalPosition(spot - origin + Vec3(0, h / 2, 0));
            t->setLocalScale(Vec3(h / 2, h, 1));
            t->addComponent<MeshFilter>()->mesh = quad;
            t->addComponent<MeshRenderer>();
        }
        // Comes after the loop so that the new trees are already children of the region when it
        // regenerates.
        if (auto* br = region->getComponent<BillboardRegion>()) br->Regenerate();
        if (auto* r = region->getComponent<MeshRenderer>(); r && r->material) r->material->enableKeyword("LIT");
    }
}

// Covers the public settings; the graph, the roots and the lamps are left out because awake()
// creates them anew.
RV_REFLECT(RoadNetwork) {
    c.field("graph", &RoadNetwork::graph);
    c.field("treeRegion", &RoadNetwork::treeRegion);
    c.field("scenery", &RoadNetwork::scenery);
    c.field("keepClear", &RoadNetwork::keepClear);
    c.field("seed", &RoadNetwork::seed);
}

} // namespace rv::game
