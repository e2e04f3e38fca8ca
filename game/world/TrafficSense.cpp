/*
 * Answers what drivers need to know about other vehicles and about zones, the junctions and bends
 * that one traffic car holds at a time. Nothing is stored here: who holds a zone is read from the
 * live LaneDrivers on each call, and the player's claim is worked out from position, heading and
 * speed. Most tests are made in plan, with a height difference of more than 4 m taken as another
 * road level.
 */
#include "game/world/TrafficSense.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneNode.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/LaneDriver.h"
#include "game/world/RoadGraph.h"
#include "game/world/VehicleGrid.h"

#include <cmath>

namespace rv::game {
namespace {

/// A place in the zone, for telling roads above and below apart.
Vec3 zonePlace(const RoadGraph& g, int zone) {
    // Zone numbers run through the nodes first and then the bends: with 50 nodes, zone 53 is bend
    // 3, placed at the middle of its stretch. The number must already be valid, which the callers
    // check with isZone().
    if (static_cast<std::size_t>(zone) < g.nodes().size()) return g.nodes()[static_cast<std::size_t>(zone)].position;
    const RoadBend& b = g.bends()[static_cast<std::size_t>(zone) - g.nodes().size()];
    return g.edges()[static_cast<std::size_t>(b.edge)].pointAt((b.s0 + b.s1) / 2);
}

} // namespace

const LaneDriver* zoneHolder(int zone, const LaneDriver* except) {
    // Without this, a negative zone would match any driver whose holding() returns the same
    // number.
    if (zone < 0) return nullptr;
    std::vector<LaneDriver*> drivers;
    engine().liveComponents(drivers);
    for (const LaneDriver* d : drivers)
        if (d != except && d->holding() == zone) return d;
    return nullptr;
}

bool playerClaimsZone(const RoadGraph& graph, int zone) {
    if (!graph.isZone(zone)) return false;
    Vec3 place = zonePlace(graph, zone);
    for (const VehicleController* v : liveVehicles()) {
        if (v->aiDriven) continue;
        const SceneNode& body = v->node();
        Vec3 p = body.position(), f = body.forward();
        if (std::fabs(p.y - place.y) > 4) continue;  // a road above or below
        // A vehicle pointing straight up or down has no heading in plan, and normalizing a zero
        // vector would give NaN, so +z stands in.
        Vec2 fw = glm::length(Vec2(f.x, f.z)) > 1e-4f ? glm::normalize(Vec2(f.x, f.z)) : Vec2(0, 1);
        float half = halfLength(*v);
        if (graph.zoneDistance(zone, p) < half) return true;  // in it
        float mps = std::max(v->currentSpeed, 0.0f) / 3.6f;
        // Looks 8 m past the nose plus 2.5 seconds of travel. At 36 km/h, or 10 m/s, a vehicle
        // with a half length of 2 m reaches 35 m from its middle; one that is reversing counts as
        // standing.
        float reach = half + 8 + mps * 2.5f;
        if (static_cast<std::size_t>(zone) < graph.nodes().size()) {
            Vec2 to(place.x - p.x, place.z - p.z);
            // A junction is treated as a circle: `along` is how far ahead its centre lies and
            // `side` how far it is off the heading line. With a radius of 6 m and its centre 30 m
            // ahead, its edge is 24 m away, and that is compared with the reach.
            float along = glm::dot(to, fw), side = std::fabs(to.x * fw.y - to.y * fw.x);
            float r = graph.nodes()[static_cast<std::size_t>(zone)].radius;
            if (along > 0 && side < r + 2 && along - r < reach) return true;
            continue;
        }
        // A bend has no single radius to test, so the straight line ahead is sampled every 2 m
        // from the nose outwards.
        for (float d = half; d <= reach; d += 2)
            if (graph.zoneDistance(zone, p + Vec3(fw.x, 0, fw.y) * d) <= 0) return true;
    }
    return false;
}

Sighting inTheSweep(const SceneNode& self, const VehicleController& own, float reach) {
    Sighting best;
    Vec3 at = self.position(), f = self.forward();
    Vec2 fw = glm::length(Vec2(f.x, f.z)) > 1e-4f ? glm::normalize(Vec2(f.x, f.z)) : Vec2(0, 1);
    Vec2 right(fw.y, -fw.x);
    float ownHalf = halfLength(own), ownWidth = own.tuning.chassisSize.x / 2;
    // Only vehicles whose middle is this far can be in the sweep: reach and both halves ahead,
    // both widths and the room aside.
    for (const VehicleController* v : VehicleGrid::current().near(at, reach + ownHalf + ownWidth + 0.4f, 1, 0.5f)) {
        if (v == &own) continue;
        Vec3 p = v->node().position();
        if (std::fabs(p.y - at.y) > 4) continue;
        Vec2 d(p.x - at.x, p.z - at.z);
        float along = glm::dot(d, fw), side = std::fabs(glm::dot(d, right));
        float otherHalf = halfLength(*v);
        // The grid returns a coarse selection, so the exact limits are applied here with this
        // vehicle's own size.
        if (along <= 0 || along > reach + ownHalf + otherHalf) continue;
        if (side > ownWidth + v->tuning.chassisSize.x / 2 + 0.4f) continue;
        // Overlapping bodies give 0 rather than a negative gap, because a negative one means that
        // nothing was seen.
        float gap = std::max(along - ownHalf - otherHalf, 0.0f);
        if (best.gap < 0 || gap < best.gap) best = {gap, v, v->aiDriven && v->currentSpeed > 3};
    }
    return best;
}

float heldZoneAhead(const RoadGraph& graph, const SceneNode& self, const VehicleController& own,
                    const std::vector<std::pair<Vec3, float>>& ahead) {
    float best = -1;
    Vec3 here = self.position();
    float half = halfLength(own);
    std::vector<LaneDriver*> drivers;
    engine().liveComponents(drivers);
    for (const LaneDriver* d : drivers) {
        // Drivers that hold no valid zone drop out here, before zonePlace() uses the number as an
        // index.
        int z = d->holding();
        if (!graph.isZone(z)) continue;
        if (std::fabs(here.y - zonePlace(graph, z).y) > 4 || graph.zoneDistance(z, here) <= 0) continue;  // in it: drive out
        for (const auto& [q, along] : ahead) {
            if (graph.zoneDistance(z, q) > 0) continue;
            // The points must run from near to far, since the search stops at the first one inside
            // the zone. A point 20 m along with a half length of 2.5 m gives 15.5 m.
            float gap = std::max(along - half - 2, 0.0f);  // the zone's edge, within a point's spacing
            if (best < 0 || gap < best) best = gap;
            break;
        }
    }
    return best;
}

} // namespace rv::game
