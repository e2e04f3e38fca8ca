#include "game/world/TrafficSense.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneNode.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/LaneDriver.h"
#include "game/world/RoadGraph.h"

#include <cmath>

namespace rv::game {
namespace {

float flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

const LaneDriver* junctionHolder(int node, const LaneDriver* except) {
    if (node < 0) return nullptr;
    std::vector<LaneDriver*> drivers;
    engine().liveComponents(drivers);
    for (const LaneDriver* d : drivers)
        if (d != except && d->holding() == node) return d;
    return nullptr;
}

bool playerClaimsJunction(const RoadGraph& graph, int node) {
    const RoadNode& n = graph.nodes().at(static_cast<std::size_t>(node));
    for (const VehicleController* v : liveVehicles()) {
        if (v->aiDriven) continue;
        const SceneNode& body = v->node();
        Vec3 p = body.position(), f = body.forward();
        if (std::fabs(p.y - n.position.y) > 4) continue;  // a road above or below
        Vec2 fw = glm::length(Vec2(f.x, f.z)) > 1e-4f ? glm::normalize(Vec2(f.x, f.z)) : Vec2(0, 1);
        float half = halfLength(*v);
        Vec2 to(n.position.x - p.x, n.position.z - p.z);
        if (glm::length(to) < n.radius + half) return true;  // in the box
        float along = glm::dot(to, fw), side = std::fabs(to.x * fw.y - to.y * fw.x);
        float mps = std::max(v->currentSpeed, 0.0f) / 3.6f;
        if (along > 0 && side < n.radius + 2 && along - half < n.radius + 8 + mps * 2.5f) return true;
    }
    return false;
}

float heldJunctionAhead(const RoadGraph& graph, const SceneNode& self, const VehicleController& own,
                        const std::vector<std::pair<Vec3, float>>& ahead) {
    float best = -1;
    Vec3 here = self.position();
    float half = halfLength(own);
    std::vector<LaneDriver*> drivers;
    engine().liveComponents(drivers);
    for (const LaneDriver* d : drivers) {
        int j = d->holding();
        if (j < 0) continue;
        const RoadNode& n = graph.nodes()[static_cast<std::size_t>(j)];
        if (std::fabs(here.y - n.position.y) > 4 || flat(here, n.position) < n.radius + half) continue;
        for (const auto& [q, along] : ahead) {
            if (flat(q, n.position) > n.radius) continue;
            float gap = std::max(along - half - 2, 0.0f);  // the box's edge, within a point's spacing
            if (best < 0 || gap < best) best = gap;
            break;
        }
    }
    return best;
}

} // namespace rv::game
