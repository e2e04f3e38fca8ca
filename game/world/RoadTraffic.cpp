/*
 * Fills the scene with cars once, in start(): it gathers the usable roads with their lengths, then
 * one loop places the moving cars and a second the parked ones, both by drawing random places and
 * rejecting the unsuitable. One generator feeds both loops, so the parked layout depends on the
 * draws made for the moving cars. The loops also share the list of taken places, so parked cars
 * fit in around the moving ones. The two counters keep no state and read the live scene on each
 * call.
 */
#include "game/world/RoadTraffic.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/platform/Tags.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/LaneDriver.h"
#include "game/world/RoadNetwork.h"
#include "game/world/TrafficSense.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace rv::game {
namespace {

const Color kPaint[] = {{0.8f, 0.12f, 0.1f, 1}, {0.12f, 0.3f, 0.75f, 1}, {0.9f, 0.9f, 0.88f, 1},
                        {0.15f, 0.55f, 0.3f, 1}, {0.95f, 0.75f, 0.1f, 1}, {0.25f, 0.25f, 0.28f, 1}};

// Recurses, so a mesh named Body is coloured at whatever depth the template holds it. k wraps
// round the palette and must not be negative.
void paint(SceneNode& car, int k) {
    for (const auto& c : car.children())
        if (c->name == "Body")
            if (auto* r = c->getComponent<MeshRenderer>()) r->setColor(kPaint[k % 6]);
    for (const auto& c : car.children()) paint(*c, k);
}

// Yaw 0 faces +z and +x gives 90 degrees; the slope of dir is dropped.
Quat yawOf(const Vec3& dir) { return quatFromEuler(Vec3(0, glm::degrees(std::atan2(dir.x, dir.z)), 0)); }

} // namespace

int RoadTraffic::carCount() {
    int n = 0;
    for (VehicleController* v : liveVehicles()) n += v->aiDriven ? 1 : 0;
    engine().forEachScene([&](Scene& s) {
        s.forEachNode([&](SceneNode& node) {
            // Nodes with a controller are left out here, so a tagged car that the loop above
            // counted is not counted twice.
            if (node.tag == tags::TrafficCar && !node.getComponent<VehicleController>() && node.activeInHierarchy()) ++n;
        });
    });
    return n;
}

int RoadTraffic::movingCount() {
    int n = 0;
    for (VehicleController* v : liveVehicles())
        n += v->aiDriven && v->node().activeInHierarchy() && v->currentSpeed > 3 ? 1 : 0;
    return n;
}

void RoadTraffic::start() {
    RoadNetwork* net = RoadNetwork::find();
    const RoadGraph* g = net ? net->roads() : nullptr;
    if (!g) {
        log("RoadTraffic: no road network in the scene, no traffic");
        return;
    }
    Scene* sc = scene();
    if (!sc) return;
    // The same seed repeats the same draws; adding, removing or reordering a uni() call shifts the
    // ones after it.
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // Places are drawn along the roads as the file lists them, a cut road (a bay's mouth on
    // it) as one: adding a bay leaves the traffic where it was.
    struct Road {
        const std::vector<int>* pieces;
        float length;
    };
    std::vector<Road> roads;
    float total = 0;
    for (const std::vector<int>& r : g->roads()) {
        float len = 0;
        for (int e : r) len += g->edges()[static_cast<std::size_t>(e)].length();
        // The first piece's style and traffic flag decide for the whole road, while the 30 m
        // minimum applies to the pieces together.
        const RoadEdge& first = g->edges()[static_cast<std::size_t>(r.front())];
        if (first.style != "bay" && first.traffic && len > 30) roads.push_back({&r, len}), total += len;
    }
    if (roads.empty()) return;
    auto pickRoad = [&]() -> const Road& {
        // Weighted by length: with roads of 100 and 300 m, x = 250 leaves 150 after the first and
        // falls in the second, which is drawn three times as often.
        float x = uni(0, total);
        for (const Road& r : roads) {
            x -= r.length;
            if (x <= 0) return r;
        }
        return roads.back();
    };
    // The piece of a road `along` metres from its start, and the metres along that piece.
    auto pieceAt = [&](const Road& r, float along) {
        // With pieces of 40 and 60 m, 70 m along gives 30 m on the second; a distance past the end
        // is clamped to the last piece.
        for (int e : *r.pieces) {
            float len = g->edges()[static_cast<std::size_t>(e)].length();
            if (along <= len || e == r.pieces->back()) return std::pair{e, std::min(along, len)};
            along -= len;
        }
        return std::pair{r.pieces->back(), 0.0f};
    };
    std::vector<Vec3> used;
    if (SceneNode* p = player.get()) used.push_back(p->position());
    std::vector<Vec3> markers;
    if (SceneNode* k = keepClear.get())
        for (const auto& c : k->children()) markers.push_back(c->position());
    auto far = [&](const Vec3& p, float r, const std::vector<Vec3>& from) {
        for (const Vec3& q : from)
            if (std::hypot(p.x - q.x, p.z - q.z) < r) return false;
        return true;
    };

    int made = 0;
    // At most 40 tries a car, so a crowded or small map ends with fewer cars instead of looping
    // for ever.
    for (int tries = 0; made < cars && tries < cars * 40; ++tries) {
        const Road& road = pickRoad();
        int e = road.pieces->front();
        bool fw = uni(0, 1) < 0.5f;
        if (g->lanes(e, fw) == 0) fw = !fw;
        // The 0.01 keeps the index below the lane count: two lanes draw from 0 to 1.99, giving 0
        // or 1.
        int laneIndex = static_cast<int>(uni(0, static_cast<float>(g->lanes(e, fw)) - 0.01f));
        float len = road.length;
        float s = uni(10, std::max(len - 10, 10.5f));
        // s runs in the direction of travel but pieceAt measures from the road's start: going
        // backwards on a 100 m road, s = 30 is looked up at 70.
        auto [piece, at] = pieceAt(road, fw ? s : len - s);
        LaneRef lane{piece, fw, laneIndex};
        // Back to metres along the lane in its own direction, as lanePoint, laneDirection and
        // place() take it.
        s = fw ? at : g->laneLength(lane) - at;
        Vec3 p = g->lanePoint(lane, s);
        if (!far(p, used.empty() ? 0 : startClearance, {used.front()}) || !far(p, 35, used)) continue;
        SceneNode* car = sc->instantiate(movingTemplate, &node());
        // Leaves start() altogether, so the parked cars are not placed either.
        if (!car) return;
        car->name = "TrafficCar" + std::to_string(made + 1);
        car->setPosition(p + Vec3(0, 0.3f, 0));
        car->setRotation(yawOf(g->laneDirection(lane, s)));
        paint(*car, made);
        auto* driver = car->addComponent<LaneDriver>();
        // Gives each car its own driver seed: with seed 7 they run 701, 702 and so on.
        driver->seed = seed * 100 + made + 1;
        driver->speedScale = speedScale * uni(0.85f, 1.05f);
        driver->place(*g, lane, s);
        used.push_back(p);
        ++made;
    }
    int still = 0;
    for (int tries = 0; still < parked && tries < parked * 40; ++tries) {
        const Road& road = pickRoad();
        const RoadEdge& first = g->edges()[static_cast<std::size_t>(road.pieces->front())];
        if (first.style != "town" && first.style != "village" && first.style != "port" && first.style != "country") continue;
        auto [e, s] = pieceAt(road, uni(20, std::max(road.length - 20, 20.5f)));
        const RoadEdge& edge = g->edges()[static_cast<std::size_t>(e)];
        Vec3 c = edge.pointAt(s), dir = edge.directionAt(s);
        if (c.y > 0.6f) continue;  // not on an embankment
        float side = uni(0, 1) < 0.5f ? -1.0f : 1.0f;
        Vec3 right(dir.z, 0, -dir.x);
        // The tiny offset keeps normalize from dividing by zero when the road's direction has no
        // flat part.
        right = glm::normalize(right + Vec3(1e-6f, 0, 0));
        // Measured from the centre line: on a 7 m wide road the car stands 5.1 m out.
        Vec3 p = c + right * side * (edge.width / 2 + 1.6f);
        RoadPoint q = g->nearest(p);
        bool onIt = std::find(road.pieces->begin(), road.pieces->end(), q.edge) != road.pieces->end();
        if (!onIt || !far(p, 30, markers) || !far(p, 12, used)) continue;  // another road runs there
        bool nearJunction = false;
        // Only the outer ends of the whole road are tested; joints between its pieces, such as a
        // bay's mouth, do not count.
        for (int ni : {first.from, g->edges()[static_cast<std::size_t>(road.pieces->back())].to})
            nearJunction = nearJunction || glm::length(Vec2(p.x, p.z) - Vec2(g->nodes()[static_cast<std::size_t>(ni)].position.x,
                                                                                g->nodes()[static_cast<std::size_t>(ni)].position.z)) < parkedJunctionClearance;
        if (nearJunction) continue;
        SceneNode* car = sc->instantiate(parkedTemplate, &node());
        if (!car) return;
        car->name = "ParkedCar" + std::to_string(still + 1);
        car->setPosition(Vec3(p.x, c.y, p.z));
        // A car on the right faces along the road and one on the left faces against it.
        car->setRotation(yawOf(dir * side));
        paint(*car, still + 3);
        used.push_back(p);
        ++still;
    }
}

RV_REFLECT(RoadTraffic) {
    c.field("cars", &RoadTraffic::cars);
    c.field("parked", &RoadTraffic::parked);
    c.field("seed", &RoadTraffic::seed);
    c.field("speedScale", &RoadTraffic::speedScale);
    c.field("movingTemplate", &RoadTraffic::movingTemplate);
    c.field("parkedTemplate", &RoadTraffic::parkedTemplate);
    c.field("player", &RoadTraffic::player);
    c.field("keepClear", &RoadTraffic::keepClear);
    c.field("startClearance", &RoadTraffic::startClearance);
    c.field("parkedJunctionClearance", &RoadTraffic::parkedJunctionClearance);
}

} // namespace rv::game
