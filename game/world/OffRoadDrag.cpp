/*
 * Slows vehicles that leave the roads. Each physics step, fixedUpdate asks onRoad whether a
 * vehicle's position lies on the road graph's surface and, if not, pushes its rigid body against
 * its horizontal motion, harder with speed up to a cap. The first usable vehicle in the list also
 * sets the offRoad flags; without one they keep their last values.
 */
#include "game/world/OffRoadDrag.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/RoadNetwork.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

namespace {
constexpr float kGravity = 9.81f;
}

bool OffRoadDrag::onRoad(const RoadGraph& g, const rv::Vec3& p, float margin) {
    RoadPoint q = g.nearest(p);
    if (q.edge < 0) return true;  // no roads: nothing to leave
    const RoadEdge& e = g.edges()[static_cast<std::size_t>(q.edge)];
    bool pavement = e.style == "town" || e.style == "village";
    if (q.distance <= e.width / 2 + (pavement ? 3.2f : 0.0f) + margin) return true;
    // Where roads meet, the asphalt is a disc round the node wider than either road.
    for (const RoadNode& n : g.nodes()) {
        if (n.edges.size() < 2) continue;
        float w = 0;
        for (int k : n.edges) w = std::max(w, g.edges()[static_cast<std::size_t>(k)].width);
        // With three or more roads, the widest 7 m across, the disc reaches 5 m plus the margin;
        // where just two meet, 3.5 m plus the margin.
        float r = (n.edges.size() >= 3 ? w * 0.5f + 1.5f : w * 0.5f) + margin;
        float dx = p.x - n.position.x, dz = p.z - n.position.z;
        if (dx * dx + dz * dz <= r * r) return true;
    }
    return false;
}

void OffRoadDrag::fixedUpdate() {
    if (!network_) network_ = RoadNetwork::find();  // once: a scene search each step is dear
    const RoadNetwork* net = network_.get();
    const RoadGraph* g = net ? net->roads() : nullptr;
    bool first = true;
    for (const auto& ref : vehicles) {
        rv::SceneNode* n = ref.get();
        auto* body = n && n->activeInHierarchy() ? n->getComponent<rv::Rigidbody>() : nullptr;
        if (!body || !g || !body->inWorld()) continue;
        bool off = !onRoad(*g, n->position(), margin);
        rv::Vec3 v = body->velocity();
        float speed = std::hypot(v.x, v.z);
        if (first) {
            offRoad = off;
            offRoadFast = off && speed * 3.6f > fastKmh;
            first = false;
        }
        if (!off || speed < 0.05f) continue;
        // With dragPerMps 0.05 and maxDrag 0.4 the cap is reached at 8 m/s; at 4 m/s a 1000 kg
        // body gets 0.2 g, or 1962 N. The speed check above keeps the division below away from
        // zero.
        float drag = std::min(maxDrag, dragPerMps * speed) * kGravity * body->mass();
        body->addForce(rv::Vec3(-v.x, 0, -v.z) / speed * drag);
    }
}

RV_REFLECT(OffRoadDrag) {
    c.field("vehicles", &OffRoadDrag::vehicles);
    c.field("dragPerMps", &OffRoadDrag::dragPerMps);
    c.field("maxDrag", &OffRoadDrag::maxDrag);
    c.field("margin", &OffRoadDrag::margin);
    c.field("fastKmh", &OffRoadDrag::fastKmh);
    c.field("offRoad", &OffRoadDrag::offRoad);
    c.field("offRoadFast", &OffRoadDrag::offRoadFast);
}

}  // namespace rv::game
