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

std::vector<Vec3> Guidance::route(const SceneNode& body, bool onFoot) const {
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
