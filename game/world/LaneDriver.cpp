#include "game/world/LaneDriver.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/platform/Tags.h"
#include "game/vehicle/TrafficFollower.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/TrafficSense.h"

#include <algorithm>
#include <cmath>

namespace rv::game {
namespace {

constexpr float kComfortDecel = 3.5f;  // m/s² a driver plans to brake with for what is ahead
constexpr float kSweepMargin = 0.25f;  // metres beyond its sides a driver keeps clear

float flat(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

const int LaneDriver::kLiveKind = Engine::newLiveKind();

void LaneDriver::awake() {
    node().tag = tags::TrafficCar;
    vehicle_ = node().getComponent<VehicleController>();
    if (!vehicle_) vehicle_ = node().addComponent<VehicleController>();
    vehicle_->aiDriven = true;
    vehicle_->controlEnabled = true;
    vehicle_->engineOn = true;
    rng_ = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
}

void LaneDriver::place(const RoadGraph& graph, const LaneRef& lane, float s) {
    graph_ = &graph;
    lane_ = lane;
    s_ = s;
    next_ = pickNext(lane_);
}

LaneRef LaneDriver::pickNext(const LaneRef& from) {
    std::vector<LaneRef> ways = graph_->exits(graph_->laneEnd(from), from);
    // Parking bays are the player's, and some lanes are too narrow to pass a truck in: traffic
    // passes them by unless there is no other way.
    std::vector<LaneRef> roads;
    for (const LaneRef& w : ways) {
        const RoadEdge& e = graph_->edges()[static_cast<std::size_t>(w.edge)];
        if (e.style != "bay" && e.traffic) roads.push_back(w);
    }
    // Past a bay's mouth the road just runs on: no choice to make (and no draw, so a bay added
    // beside a road leaves the traffic's turns elsewhere as they were).
    if (roads.size() == 1 && graph_->nodes()[static_cast<std::size_t>(graph_->laneEnd(from))].onRoad) return roads.front();
    if (roads.empty()) {
        LaneRef back = from;  // a dead end: turn round on the same road
        back.forward = !from.forward;
        back.lane = std::min(from.lane, std::max(graph_->lanes(from.edge, back.forward) - 1, 0));
        return graph_->lanes(from.edge, back.forward) > 0 ? back : from;
    }
    rng_ = rng_ * 1664525u + 1013904223u;
    return roads[(rng_ >> 8) % roads.size()];
}

Vec3 LaneDriver::pointAhead(float metres) const {
    float s = s_ + metres, len = graph_->laneLength(lane_);
    if (s <= len) return graph_->lanePoint(lane_, s);
    return graph_->lanePoint(next_, std::min(s - len, graph_->laneLength(next_)));
}

float LaneDriver::zoneGap(float speed) {
    Vec3 here = node().position();
    float half = halfLength(*vehicle_);
    float len = graph_->laneLength(lane_), enter = 0, leave = 0;
    // Gives back the zone it has left: a junction once its box is behind the tail, a bend once
    // it is past its end or off its road.
    if (holding_ >= 0) {
        bool bend = graph_->bendOnLane(holding_, lane_, enter, leave);
        if (static_cast<std::size_t>(holding_) < graph_->nodes().size()) {
            const RoadNode& held = graph_->nodes()[static_cast<std::size_t>(holding_)];
            if (holding_ != graph_->laneEnd(lane_) && flat(here, held.position) > held.radius + half + 1) holding_ = -1;
        } else if (!bend || s_ > leave + half + 1) {
            holding_ = -1;
        }
    }
    // The next zone on its way: a bend of this lane not yet passed, or the junction at its end.
    int next = -1;
    float entry = 1e9f;
    for (std::size_t b = 0; b < graph_->bends().size(); ++b) {
        int zone = static_cast<int>(graph_->nodes().size() + b);
        if (!graph_->bendOnLane(zone, lane_, enter, leave) || s_ > leave) continue;
        if (enter - s_ < entry) entry = std::max(enter - s_, 0.0f), next = zone;
    }
    int end = graph_->laneEnd(lane_);
    const RoadNode& n = graph_->nodes()[static_cast<std::size_t>(end)];
    if (n.zone() && len - s_ - n.radius < entry) entry = std::max(len - s_ - n.radius, 0.0f), next = end;
    if (next < 0) return -1;
    float mps = speed / 3.6f;
    if (holding_ == next) {
        // Taken while the player's vehicle was further off. Now that it is coming up to the zone
        // too, give it back if there is still room to stop short of it: waiting at its edge for
        // the player, who waits for it, would hold both for ever.
        if (entry - half <= mps * mps / (2 * kComfortDecel) + 0.5f || !playerClaimsZone(*graph_, next)) return -1;
        holding_ = -1;
    }
    if (entry > half + 14 + mps * mps / (2 * kComfortDecel)) return -1;  // not near yet
    if (holding_ < 0 && !zoneHolder(next, this) && !playerClaimsZone(*graph_, next)) {
        holding_ = next;
        return -1;
    }
    if (entry <= 0) return -1;  // already in it (put there, or the player came): drive out
    // Wait with the nose at its edge, well back from a bend: a truck coming out of one still
    // swings across the other lane for a while.
    bool bend = static_cast<std::size_t>(next) >= graph_->nodes().size();
    return std::max(entry - half - (bend ? 8.0f : 0.0f), 0.0f);
}

void LaneDriver::fixedUpdate() {
    if (!vehicle_ || !graph_ || lane_.edge < 0) return;
    Vec3 here = node().position();
    // Where it is along its lane: the nearest sample a little behind to well ahead.
    float best = s_, bestD = 1e9f;
    for (float ds = -2; ds <= 12; ds += 1) {
        float s = std::clamp(s_ + ds, 0.0f, graph_->laneLength(lane_));
        Vec3 p = graph_->lanePoint(lane_, s);
        float d = std::hypot(p.x - here.x, p.z - here.z);
        if (d < bestD) bestD = d, best = s;
    }
    s_ = std::max(s_, best);
    // On to the next lane at the end of this one, or sooner when it is already nearer the next
    // (a sharp turn cuts the corner and never passes this lane's last metres).
    float sNext = -1, len = graph_->laneLength(lane_);
    if (s_ >= len - 0.5f) sNext = std::max(s_ - len, 0.0f);
    else if (len - s_ < 12)
        for (float s = 0; s <= std::min(10.0f, graph_->laneLength(next_)); s += 1) {
            Vec3 p = graph_->lanePoint(next_, s);
            float d = std::hypot(p.x - here.x, p.z - here.z);
            if (d < bestD) bestD = d, sNext = s;
        }
    if (sNext >= 0) {
        s_ = sNext;
        lane_ = next_;
        next_ = pickNext(lane_);
    }

    const VehicleTuning& t = vehicle_->tuning;
    float speed = vehicle_->currentSpeed;
    float look = 5 + speed / 3.6f * 0.45f;
    Vec3 target = pointAhead(look);
    Vec3 local = node().inverseTransformPoint(target);
    float angle = std::atan2(local.x, local.z);
    float steer = std::clamp(angle / glm::radians(std::max(t.maxSteerDegrees, 1.0f)), -1.0f, 1.0f);

    // The road's speed, less for the bend ahead.
    const RoadEdge& edge = graph_->edges()[static_cast<std::size_t>(lane_.edge)];
    float wanted = edge.speedKmh * speedScale;
    Vec3 d0 = graph_->laneDirection(lane_, s_);
    Vec3 d1 = pointAhead(22) - pointAhead(12);
    float bend = std::acos(std::clamp(glm::dot(glm::normalize(Vec2(d0.x, d0.z)), glm::normalize(Vec2(d1.x, d1.z) + Vec2(1e-6f))), -1.0f, 1.0f));
    wanted = std::min(wanted, std::max(18.0f, wanted * (1 - bend * 0.9f)));
    wanted *= 1 - 0.35f * std::fabs(steer);

    // What is ahead: vehicles in the cone along the lane, and a ray for anything else that moves.
    float reach = 10 + speed / 3.6f * 2.2f;
    Vec3 heading = pointAhead(look + 6) - here;
    Sighting seen = lookAhead(node(), vehicle_, heading, reach, [&](const VehicleController& other) {
        // Two cars waiting for each other (at a junction): the older one goes first.
        const LaneDriver* o = other.node().getComponent<LaneDriver>();
        return o && o->blockedBy_ == vehicle_ && o->seed < seed;
    });
    std::vector<std::pair<Vec3, float>> way;
    for (float m = 4; m <= reach; m += 4) way.push_back({pointAhead(m), m});
    auto mutual = [&](const VehicleController& other) {
        const LaneDriver* o = other.node().getComponent<LaneDriver>();
        return o && o->blockedBy_ == vehicle_ && o->seed < seed;
    };
    // Held up by the player's vehicle that stands across its way (not in front of it) for a
    // while, it squeezes past if there is room for a car: the player may be waiting for it.
    bool patient = patience_ > 0;
    Sighting crossing = onTheWay(node(), vehicle_, way, mutual, patient ? kPlayerSqueezeBerth : kPlayerBerth);
    if (crossing.gap >= 0 && (seen.gap < 0 || crossing.gap < seen.gap)) seen = crossing;
    float gap = seen.gap;
    blockedBy_ = seen.what;
    if (auto* world = engine().system<PhysicsWorld>()) {
        // Anything else that moves and is not a vehicle (vehicles are judged above, by where they
        // stand on the way, with the tie-break of two waiting for each other): the car's front
        // swept along its heading, a little wider than its body, so a person on foot or a crate
        // standing off the middle of the lane stops it as much as one on its centre line.
        float front = t.chassisCenter.z + t.chassisSize.z / 2;
        Vec3 from = node().transformPoint({0, t.chassisCenter.y, front + 0.1f});
        Vec3 half(t.chassisSize.x / 2 + kSweepMargin, t.chassisSize.y / 2, 0.05f);
        auto vehicle = [](const SceneNode& n) { return n.getComponent<VehicleController>() != nullptr; };
        if (auto hit = world->sweepBoxForBodies(from, half, node().rotation(), node().forward(), reach, kAllLayers,
                                                node().getComponent<Rigidbody>(), vehicle))
            if (hit->body && !hit->body->isKinematic() && (gap < 0 || hit->distance < gap)) gap = hit->distance, blockedBy_ = nullptr;
    }
    float box = zoneGap(speed);
    if (box >= 0 && (gap < 0 || box < gap)) gap = box, blockedBy_ = nullptr;
    obstacleDistance = gap;
    if (gap >= 0) {
        float room = std::max(gap - stopGap, 0.0f);
        wanted = std::min(wanted, std::sqrt(2 * kComfortDecel * room) * 3.6f);
    } else {
        blockedBy_ = nullptr;
    }
    waiting = wanted < 1;
    float dt = engine().time.fixedDeltaTime;
    if (patience_ > 0) patience_ -= dt;
    else if (waiting && blockedBy_ && !blockedBy_->aiDriven && blockedBy_->currentSpeed < 2 && seen.gap != -1 && crossing.what == blockedBy_) {
        if ((heldFor_ += dt) > 3) patience_ = 5, heldFor_ = 0;
    } else {
        heldFor_ = 0;
    }

    vehicle_->steer = steer;
    vehicle_->boost = 1;
    if (waiting) {
        // Held by the handbrake: a held brake pedal at a standstill would select reverse.
        vehicle_->throttle = 0;
        vehicle_->brake = speed > 2 ? 1.0f : 0.0f;
        vehicle_->handbrake = speed > 2 ? 0.0f : 1.0f;
        return;
    }
    vehicle_->handbrake = 0;
    vehicle_->throttle = std::clamp((wanted - speed) / 10, 0.0f, 1.0f);
    vehicle_->brake = speed > wanted + 2 ? std::clamp((speed - wanted) / 8, 0.0f, 1.0f) : 0.0f;
}

RV_REFLECT(LaneDriver) {
    c.field("speedScale", &LaneDriver::speedScale);
    c.field("stopGap", &LaneDriver::stopGap);
    c.field("seed", &LaneDriver::seed);
    c.field("obstacleDistance", &LaneDriver::obstacleDistance);
    c.field("waiting", &LaneDriver::waiting);
}

} // namespace rv::game
