/*
 * Builds a log of junction crossings from per-frame samples and grades it on request. Each sample
 * first notes the manoeuvres the panel shows, keyed by graph node, then tests whether the vehicle
 * has entered a node. On entry the note for that node moves into a crossing, which the result
 * later measures against the required warning distance.
 */
#include "harness/TurnWatch.h"

#include "engine/core/Engine.h"
#include "game/control/TurnPanel.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/RoadGraph.h"
#include "game/world/RoadNetwork.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace rv::game {

TurnWatch::TurnWatch(SceneNode& vehicle) : vehicle_(&vehicle) {
    // The panel's counts may already be above zero, so the result subtracts these starting values.
    if (TurnPanel* tp = TurnPanel::instance.get()) chimesAtStart_ = tp->chimes(), playedAtStart_ = tp->chimesPlayed();
}

void TurnWatch::sample() {
    RoadNetwork* net = RoadNetwork::find();
    const RoadGraph* g = net ? net->roads() : nullptr;
    TurnPanel* tp = TurnPanel::instance.get();
    if (!g || !tp) return;
    auto* v = vehicle_->getComponent<VehicleController>();
    float speed = v ? v->currentSpeed : 0.0f;
    auto note = [&](const std::optional<Manoeuvre>& m, int metres) {
        if (!m) return;
        for (int n : m->nodes) {
            // Only the first sighting is kept; later frames, with shorter distances, must not
            // overwrite it.
            if (!shown_.count(n)) shown_[n] = Shown{metres, speed, first_};
            if (m->turn != "straight") turnOffs_.insert(n);
        }
    };
    note(tp->next(), tp->shownMetres());
    note(tp->then(), tp->thenMetres());
    // Cleared only past the early return above, so samples without a road graph or panel don't use
    // up the start.
    first_ = false;
    Vec3 p = vehicle_->position();
    int in = -1;
    for (std::size_t i = 0; i < g->nodes().size(); ++i) {
        const RoadNode& n = g->nodes()[i];
        bool turnOff = n.edges.size() >= 3 && turnOffs_.count(static_cast<int>(i));
        // Height is ignored, and small nodes still get a 4 m radius.
        if ((n.junction() || turnOff) && std::hypot(p.x - n.position.x, p.z - n.position.z) < std::max(n.radius, 4.0f))
            in = static_cast<int>(i);
    }
    // Backing into a dock goes back through its mouth: that is the "reverse" manoeuvre's, not a junction's.
    bool backing = v && v->gear < 0;
    // Comparing with the previous sample counts a stay inside one node once, on entry.
    if (in >= 0 && in != inside_ && !backing) {
        Crossing c{g->nodes()[static_cast<std::size_t>(in)].id, {}, false};
        if (auto it = shown_.find(in); it != shown_.end()) {
            c.shown = it->second;
            c.announced = true;
            shown_.erase(it);
        }
        crossings_.push_back(c);
    }
    // Updated even while backing, so changing to a forward gear inside the same node adds no
    // crossing.
    inside_ = in;
}

nlohmann::json TurnWatch::result() const {
    nlohmann::json late = nlohmann::json::array();
    float leastMetres = 1e9f, leastSeconds = 1e9f;
    for (const Crossing& c : crossings_) {
        // At 90 km/h (25 m/s) this needs 200 m; below 54 km/h the 120 m floor decides.
        float need = std::max(120.0f, 8.0f * c.shown.speedKmh / 3.6f);
        bool onTime = c.announced && (c.shown.atStart || static_cast<float>(c.shown.metres) >= need);
        if (!onTime)
            late.push_back(
                {{"junction", c.node}, {"metres", c.announced ? c.shown.metres : 0}, {"needed", std::lround(need)}});
        if (c.announced && !c.shown.atStart) {
            leastMetres = std::min(leastMetres, static_cast<float>(c.shown.metres));
            // Near-standstill speeds are left out, as they would divide by almost zero.
            if (c.shown.speedKmh > 1)
                leastSeconds = std::min(leastSeconds, static_cast<float>(c.shown.metres) / (c.shown.speedKmh / 3.6f));
        }
    }
    TurnPanel* tp = TurnPanel::instance.get();
    return {{"junctions", crossings_.size()},
            {"late", late.size()},
            {"lateAt", late},
            {"leastMetres", leastMetres < 1e8f ? nlohmann::json(std::lround(leastMetres)) : nlohmann::json(nullptr)},
            {"leastSeconds",
             leastSeconds < 1e8f ? nlohmann::json(std::round(leastSeconds * 10) / 10) : nlohmann::json(nullptr)},
            {"chimes", tp ? tp->chimes() - chimesAtStart_ : 0},
            {"chimesHeard", tp ? tp->chimesPlayed() - playedAtStart_ : 0}};
}

}  // namespace rv::game
