#include "game/world/Guidance.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/GameManager.h"
#include "game/level/TriggerDetector.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/RoadNetwork.h"
#include "game/world/WalkPath.h"

#include <cmath>

namespace rv::game {

Ref<Guidance> Guidance::instance;

void Guidance::awake() { instance = Ref<Guidance>(this); }

namespace {
bool live(const Ref<SceneNode>& n) { return n && n->activeInHierarchy(); }
float flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
} // namespace

std::string Guidance::goal() const {
    GameManager* gm = GameManager::instance.get();
    if (!gm || gm->finish) return "";
    if (!gm->checkPoint1 && live(checkpoint)) return "checkpoint";
    if (live(parking)) return "parking";
    if (live(finish)) return "finish";
    return "";
}

SceneNode* Guidance::playerBody() const {
    if (live(character)) return character.get();
    for (TriggerDetector* d : engine().findObjectsOfType<TriggerDetector>()) {
        SceneNode& n = d->node();
        if (n.activeInHierarchy() && n.getComponent<VehicleController>()) return &n;
    }
    return nullptr;
}

std::vector<Vec3> Guidance::roadWay(const SceneNode& body, const Vec3& to, float* length, Vec3 heading) const {
    std::vector<Vec3> out{body.position()};
    RoadNetwork* net = RoadNetwork::find();
    const RoadGraph* g = net ? net->roads() : nullptr;
    float len = 0;
    if (g) {
        RoadPath p = g->shortestPath(body.position(), to, heading);
        if (p.found) {
            out.insert(out.end(), p.points.begin(), p.points.end());
            len = p.length + flat(body.position(), p.points.front());
        }
    }
    if (len == 0 || flat(out.back(), to) > 1.0f) {
        len += flat(out.back(), to);
        out.push_back(to);
    }
    if (length) *length = len;
    return out;
}

std::vector<Vec3> Guidance::walkWay(const Vec3& from) const {
    Vec3 to = finish->position();
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    if (!world) return {from, to};
    // Round whatever stands in the way (the parked truck, whatever its size; the scenery) and
    // up no step the character cannot take.
    Walker w;
    if (SceneNode* ch = character.get()) {
        if (auto* capsule = ch->getComponent<CapsuleCollider>()) w.radius = capsule->radius(), w.height = capsule->height();
        if (auto* body = ch->getComponent<Rigidbody>()) {
            w.self = body;
            w.layers = 0;
            for (int layer = 0; layer < kLayerCount; ++layer)
                if (world->layersCollide(body->layer(), layer)) w.layers |= 1u << layer;
        }
    }
    return findWalk(*world, from, to, w).points;
}

Guidance::Plan Guidance::plan() const {
    Plan p;
    p.goal = goal();
    SceneNode* body = playerBody();
    if (p.goal.empty() || !body) return p;
    if (p.goal == "finish" || body == character.get()) {
        Vec3 to = p.goal == "finish" ? finish->position() : (p.goal == "parking" ? parking->position() : checkpoint->position());
        if (p.goal == "finish") {
            // Still at the wheel: the walk starts at the door the character gets out by.
            p.path = walkWay(character ? character->position() : body->position());
            for (std::size_t i = 1; i < p.path.size(); ++i) p.distance += flat(p.path[i - 1], p.path[i]);
            return p;
        }
        p.path = roadWay(*body, to, &p.distance, Vec3(0));
        return p;
    }
    const Ref<SceneNode>& target = p.goal == "checkpoint" ? checkpoint : parking;
    p.path = roadWay(*body, target->position(), &p.distance, body->forward());
    return p;
}

namespace {
// Metres a truck pulls up past a dock's mouth before it backs into it.
constexpr float kPullUp = 18.0f;
constexpr float kBackRadius = 9.0f;  // metres: the curve the rear takes into the dock
constexpr float kRearAxle = 3.5f;    // metres behind a truck's origin that its rear axles steer round

/// Turns a way that ends in a dock backed into: along the road to the mouth, on past it, then
/// backwards into the dock. Returns the index of the first place driven backwards (-1: the way
/// does not pass the mouth, left as it was).
int backIn(std::vector<Vec3>& way, const RoadGraph& g, const RoadEdge& dock, float parkS) {
    const RoadNode& mouth = g.nodes()[static_cast<std::size_t>(dock.from)];
    std::size_t k = 0;
    for (std::size_t i = 1; i < way.size(); ++i)
        if (flat(way[i], mouth.position) < flat(way[k], mouth.position)) k = i;
    if (k < 1 || flat(way[k], mouth.position) > 8) return -1;
    // The road's way on through the mouth, the one the route comes along.
    Vec3 come = way[k] - way[k >= 4 ? k - 4 : 0], h(0);
    float laneOffset = 0;
    for (int ei : mouth.edges) {
        const RoadEdge& e = g.edges()[static_cast<std::size_t>(ei)];
        if (&e == &dock || e.style == "bay") continue;
        Vec3 d = e.to == dock.from ? e.directionAt(e.length()) : -e.directionAt(0);
        if (glm::dot(Vec2(d.x, d.z), Vec2(come.x, come.z)) > glm::dot(Vec2(h.x, h.z), Vec2(come.x, come.z)))
            h = d, laneOffset = e.width / static_cast<float>(e.lanes) * 0.5f;
    }
    h.y = 0;
    if (glm::length(h) < 1e-3f) return -1;
    h = glm::normalize(h);
    Vec3 right(h.z, 0, -h.x), from = mouth.position + right * laneOffset;
    // On the road up to the mouth, then on past it.
    while (k > 0 && glm::dot(Vec2(way[k].x - from.x, way[k].z - from.z), Vec2(h.x, h.z)) > -2) --k;
    way.resize(k + 1);
    for (float a = 0; a <= kPullUp; a += 2) way.push_back(from + h * a);
    int reverseFrom = static_cast<int>(way.size());
    // Back for the rear axles: along the lane, round a curve into the dock (tangent to both, the
    // corner between them as its control point) and down the dock until the truck stands on the
    // parking place.
    Vec3 bd = dock.directionAt(0), corner = mouth.position + right * laneOffset;
    Vec3 t1 = corner + h * kBackRadius, t2 = mouth.position + bd * (laneOffset + kBackRadius);
    for (float a = kPullUp - 2; a > kBackRadius; a -= 2) way.push_back(from + h * a);
    for (float u = 0; u <= 1.001f; u += 0.125f) way.push_back(t1 * (1 - u) * (1 - u) + corner * 2.0f * u * (1 - u) + t2 * u * u);
    for (float s = laneOffset + kBackRadius + 2; s < parkS + kRearAxle; s += 2) way.push_back(dock.pointAt(s));
    way.push_back(dock.pointAt(parkS + kRearAxle));
    return reverseFrom;
}
} // namespace

std::vector<Vec3> Guidance::route(const SceneNode& body, bool onFoot, int* reverseFrom) const {
    if (reverseFrom) *reverseFrom = -1;
    std::string g = goal();
    if (g.empty()) return {};
    if (onFoot) return g == "finish" ? walkWay(body.position()) : std::vector<Vec3>{};
    if (g == "finish") return {};
    std::vector<Vec3> way = roadWay(body, (g == "checkpoint" ? checkpoint : parking)->position(), nullptr, body.forward());
    if (g == "checkpoint" && live(parking) && way.size() >= 2) {
        // On through the checkpoint to the parking place without turning round.
        Vec3 heading = way.back() - way[way.size() - 2];
        RoadNetwork* net = RoadNetwork::find();
        if (const RoadGraph* gr = net ? net->roads() : nullptr) {
            RoadPath more = gr->shortestPath(way.back(), parking->position(), heading);
            way.insert(way.end(), more.points.begin(), more.points.end());
        }
        way.push_back(parking->position());
    }
    RoadNetwork* net = RoadNetwork::find();
    if (const RoadGraph* gr = net ? net->roads() : nullptr; gr && live(parking)) {
        RoadPoint at = gr->nearest(parking->position());
        const RoadEdge* dock = at.edge >= 0 ? &gr->edges()[static_cast<std::size_t>(at.edge)] : nullptr;
        if (dock && dock->reverseIn) {
            int from = backIn(way, *gr, *dock, at.s);
            if (reverseFrom) *reverseFrom = from;
        }
    }
    return way;
}

RV_REFLECT(Guidance) {
    c.field("checkpoint", &Guidance::checkpoint);
    c.field("parking", &Guidance::parking);
    c.field("finish", &Guidance::finish);
    c.field("character", &Guidance::character);
    c.field("vehicle", &Guidance::vehicle);
}

} // namespace rv::game
