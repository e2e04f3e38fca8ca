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

} // namespace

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
    // Parking bays are the player's: traffic passes them by unless there is no other way.
    std::vector<LaneRef> roads;
    for (const LaneRef& w : ways)
        if (graph_->edges()[static_cast<std::size_t>(w.edge)].style != "bay") roads.push_back(w);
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
    if (s_ >= graph_->laneLength(lane_) - 0.5f) {
        s_ = std::max(s_ - graph_->laneLength(lane_), 0.0f);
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
    // while, it goes on: the player's vehicle is waiting for it in turn.
    bool patient = patience_ > 0;
    Sighting crossing = onTheWay(node(), vehicle_, way, [&](const VehicleController& other) {
        return mutual(other) || (patient && !other.aiDriven);
    });
    if (crossing.gap >= 0 && (seen.gap < 0 || crossing.gap < seen.gap)) seen = crossing;
    float gap = seen.gap;
    blockedBy_ = seen.what;
    if (auto* world = engine().system<PhysicsWorld>()) {
        float front = t.chassisCenter.z + t.chassisSize.z / 2;
        Vec3 from = node().transformPoint({0, t.chassisCenter.y, front + 0.1f});
        if (auto hit = world->raycast(from, node().forward(), reach, kAllLayers, node().getComponent<Rigidbody>()))
            if (hit->body && !hit->body->isKinematic() && (gap < 0 || hit->distance < gap)) gap = hit->distance, blockedBy_ = nullptr;
    }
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
