#include "harness/Autopilot.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/physics/Rigidbody.h"
#include "game/control/MobileButtons.h"
#include "game/control/OnFootController.h"
#include "game/vehicle/TouchButton.h"
#include "game/vehicle/TouchWheel.h"
#include "game/vehicle/VehicleControlSettings.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/Guidance.h"
#include "game/world/RoadNetwork.h"
#include "game/world/TrafficSense.h"

#include <algorithm>
#include <cmath>

namespace rv::game {
namespace {

constexpr float kBrakeDecel = 2.5f;  // m/s² the vehicle plans to slow down with before the end
constexpr float kStoppedKmh = 1.0f;
constexpr float kRearAxle = 3.5f;  // metres behind the origin: what steers round when backing up

void press(const Ref<TouchButton>& b, float v) {
    if (TouchButton* button = b.get()) button->touchValue = std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void Autopilot::awake() {
    vehicle_ = node().getComponent<VehicleController>();
    walker_ = node().getComponent<OnFootController>();
}

std::string Autopilot::mode() const {
    if (vehicle_) return "vehicle";
    if (walker_) return "onFoot";
    return "";
}

MobileButtons* Autopilot::panel() const {
    // A player's vehicle takes its channels from the panel every frame: go through the panel.
    if (!vehicle_ || vehicle_->aiDriven || !Engine::hasCurrent()) return nullptr;
    MobileButtons* mb = engine().findObjectOfType<MobileButtons>();
    if (!mb || !mb->enabled() || !mb->node().activeInHierarchy()) return nullptr;
    for (auto& ref : mb->carControllers)
        if (ref.get() == vehicle_) return mb;
    return nullptr;
}

std::string Autopilot::via() const {
    if (walker_ && !vehicle_) return "buttons";
    if (!vehicle_) return "";
    return panel() ? "panel" : "channels";
}

Vec3 Autopilot::target(float within) const {
    if (waypoints.empty()) return node().position();
    auto last = static_cast<int>(waypoints.size()) - 1;
    int i = std::clamp(currentWaypoint, 0, last);
    if (followGuidance && vehicle_ && !reversing()) {
        // Aim a little way down the route rather than at the next close point: a smooth line.
        float look = std::min((followGuidance ? 9 : 7) + vehicle_->currentSpeed / 3.6f * 0.5f, within);
        Vec3 here = node().position();
        // Not on past where it is to stop and back up.
        if (reverseFrom > 0 && currentWaypoint < reverseFrom) last = std::min(last, reverseFrom - 1);
        while (i < last && std::hypot(waypoints[static_cast<std::size_t>(i)].x - here.x,
                                      waypoints[static_cast<std::size_t>(i)].z - here.z) < look)
            ++i;
    }
    return waypoints[static_cast<std::size_t>(i)];
}

float Autopilot::distanceLeft() const {
    if (arrived || waypoints.empty()) return 0;
    Vec3 d = target() - node().position();
    return std::hypot(d.x, d.z);
}

bool Autopilot::advance() {
    // Returns whether there is still a place to go to.
    while (!arrived && currentWaypoint < static_cast<int>(waypoints.size())) {
        Vec3 local = node().inverseTransformPoint(target());
        if (reversing()) local.z += kRearAxle;  // backing up: the way is the rear axles'
        float d = std::hypot(local.x, local.z);
        bool last = currentWaypoint + 1 == static_cast<int>(waypoints.size());
        // Reached, or passed close by (behind and near; ahead when backing up): on to the next one.
        bool passed = !last && (reversing() ? local.z > 0 : local.z < 0) && d < reachRadius * 2;
        if (!atEnd_ && d >= reachRadius && !passed) return true;
        if (last) {
            // A vehicle that is to stop there has arrived once it stands still.
            atEnd_ = true;
            if (vehicle_ && stopAtEnd && vehicle_->currentSpeed > kStoppedKmh) return false;
            arrived = true;
            return false;
        }
        ++currentWaypoint;
    }
    arrived = arrived || waypoints.empty();
    return !arrived;
}

bool Autopilot::reversing() const { return vehicle_ && reverseFrom >= 0 && currentWaypoint >= reverseFrom; }

Autopilot::Controls Autopilot::reverse() {
    // Backing into a dock: stop first, then back up slowly, steering the rear axle after a place
    // a few metres on along the way (the brake pedal backs up, the gas pedal slows).
    Controls c;
    const VehicleTuning& t = vehicle_->tuning;
    float speed = vehicle_->currentSpeed;
    if (!advance()) {
        if (speed > kStoppedKmh) c.gas = 0.6f;
        else c.handbrake = 1;
        return c;
    }
    if (vehicle_->gear > 0 && speed > kStoppedKmh) {
        c.brake = 1;
        return c;
    }
    Vec3 rear = node().transformPoint(Vec3(0, 0, -kRearAxle));
    std::size_t i = static_cast<std::size_t>(currentWaypoint);
    while (i + 1 < waypoints.size() && std::hypot(waypoints[i].x - rear.x, waypoints[i].z - rear.z) < 5) ++i;
    Vec3 local = node().inverseTransformPoint(waypoints[i]);
    local.z += kRearAxle;
    float angle = std::atan2(local.x, -local.z);
    c.steer = std::clamp(angle / glm::radians(std::max(t.maxSteerDegrees, 1.0f)), -1.0f, 1.0f);
    float rest = 0;
    for (std::size_t k = static_cast<std::size_t>(currentWaypoint); k < waypoints.size(); ++k) {
        const Vec3& a = k == static_cast<std::size_t>(currentWaypoint) ? rear : waypoints[k - 1];
        rest += std::hypot(waypoints[k].x - a.x, waypoints[k].z - a.z);
    }
    float wanted = std::min(6.0f, std::sqrt(2 * kBrakeDecel * std::max(rest - reachRadius * 0.5f, 0.0f)) * 3.6f + 1);
    if (speed < wanted) c.brake = std::clamp((wanted - speed) / 4 + 0.3f, 0.0f, 1.0f);
    else if (speed > wanted + 1) c.gas = std::clamp((speed - wanted) / 4, 0.0f, 1.0f);
    return c;
}

Autopilot::Controls Autopilot::drive() {
    if (reversing()) return reverse();
    Controls c;
    bool waitForTraffic = false;
    float offLine = 0, offHeading = 0;  // metres off the guided line, and the aim's angle off the nose
    float sweepGap = -1;
    const VehicleTuning& t = vehicle_->tuning;
    float speed = vehicle_->currentSpeed;
    if (!advance()) {
        if (!stopAtEnd) return {1, 0, 0, 0};
        // Stopped: hold it with the handbrake (a held brake at a standstill selects reverse).
        if (speed > kStoppedKmh) c.brake = 1;
        else c.handbrake = 1;
        return c;
    }
    // Up to a junction or a tight bend that a traffic car is going through, keep to the lane:
    // aimed round the corner, the nose would cut into the other lane, in that car's way.
    float held = -1;
    std::vector<std::pair<Vec3, float>> way;
    std::size_t i = static_cast<std::size_t>(std::clamp(currentWaypoint, 0, static_cast<int>(waypoints.size()) - 1));
    float reach = 12 + speed / 3.6f * 2.2f;
    if (followGuidance) {
        Vec3 here = node().position();
        float along = 0;
        for (std::size_t k = i + 1; k < waypoints.size() && along < reach; ++k) {
            along += std::hypot(waypoints[k].x - waypoints[k - 1].x, waypoints[k].z - waypoints[k - 1].z);
            way.push_back({waypoints[k], along + std::hypot(waypoints[i].x - here.x, waypoints[i].z - here.z)});
        }
        if (RoadNetwork* net = RoadNetwork::find(); net && net->roads()) held = heldZoneAhead(*net->roads(), node(), *vehicle_, way);
    }
    Vec3 local = node().inverseTransformPoint(target(held >= 0 ? held + halfLength(*vehicle_) : 1e9f));
    float angle = std::atan2(local.x, local.z);
    if (followGuidance)
        if (auto* body = node().getComponent<Rigidbody>()) {
            // Steer for where the nose will point once the wheels have turned: a long truck
            // with slow steering otherwise swings wide out of a turn into the other lane.
            angle -= body->angularVelocity().y * 0.2f;
        }
    c.steer = std::clamp(angle / glm::radians(std::max(t.maxSteerDegrees, 1.0f)), -1.0f, 1.0f);
    if (followGuidance) {
        // Back onto the line where it has drifted off it (out of a tight turn): the aim point
        // alone, far ahead, brings it back only slowly.
        Vec3 here = node().position();
        float best = 1e9f, side = 0;
        for (std::size_t k = 1; k < waypoints.size() && k < 16; ++k) {
            Vec2 a(waypoints[k - 1].x, waypoints[k - 1].z), b(waypoints[k].x, waypoints[k].z), p(here.x, here.z);
            Vec2 ab = b - a;
            float l2 = glm::dot(ab, ab);
            if (l2 < 1e-4f) continue;
            float u = std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f);
            float d = glm::length(p - (a + ab * u));
            if (d < best) best = d, side = (ab.x * (p.y - a.y) - ab.y * (p.x - a.x)) > 0 ? 1.0f : -1.0f;
        }
        if (best < 6) c.steer = std::clamp(c.steer + std::clamp(0.12f * best * side, -0.35f, 0.35f), -1.0f, 1.0f);
        offLine = best < 1e8f ? best : 0.0f;
        offHeading = std::fabs(angle);
    }
    float wanted = speedKmh * (1 - 0.6f * std::fabs(c.steer));  // slower through bends
    if (followGuidance) {
        // Slow before the bend ahead: how far round the route lies 12 and 24 m on.
        Vec3 here = node().position(), f = node().forward();
        float turn = 0, walked = 0;
        for (std::size_t k = i + 1; k < waypoints.size() && walked < 24; ++k) {
            walked += std::hypot(waypoints[k].x - waypoints[k - 1].x, waypoints[k].z - waypoints[k - 1].z);
            Vec3 d = waypoints[k] - here;
            float l = std::hypot(d.x, d.z);
            if (walked < 12 || l < 4) continue;
            float a = std::acos(std::clamp((d.x * f.x + d.z * f.z) / (l * std::max(std::hypot(f.x, f.z), 1e-4f)), -1.0f, 1.0f));
            turn = std::max(turn, a);
        }
        wanted = std::max(speedKmh * (1 - 0.3f * std::fabs(c.steer)), 12.0f);
        wanted = std::min(wanted, std::max(12.0f, speedKmh * (1 - turn * 0.75f)));
        // Keep a distance from the traffic ahead, to a stop behind it.
        auto traffic = [](const VehicleController& v) { return !v.aiDriven; };
        Sighting seen = lookAhead(node(), vehicle_, target() - here, reach, traffic);
        Sighting crossing = onTheWay(node(), vehicle_, way, traffic);
        if (crossing.gap >= 0 && (seen.gap < 0 || crossing.gap < seen.gap)) seen = crossing;
        // And short of a junction or a tight bend that a traffic car is going through.
        if (held >= 0 && (seen.gap < 0 || held + 4 < seen.gap)) seen = Sighting{held + 4, nullptr, false};
        // Swung off the line (out of a tight turn), its body sweeps another lane: slow to a
        // crawl for whatever stands across the straight ahead of it, and stop just short of it.
        if (offLine > 0.8f || offHeading > glm::radians(15.0f)) {
            Sighting sweep = inTheSweep(node(), *vehicle_, 4 + speed / 3.6f * 1.2f);
            if (sweep.gap >= 0) {
                wanted = std::min(wanted, sweep.gap < 2.5f ? 0.0f : std::max(6.0f, std::sqrt(2 * 3.0f * (sweep.gap - 2.5f)) * 3.6f));
                if (sweep.gap < 2.5f) waitForTraffic = true;
                sweepGap = sweep.gap;
            }
        }
        trafficGap = seen.gap;
        if (seen.gap >= 0) {
            wanted = std::min(wanted, std::sqrt(2 * 3.0f * std::max(seen.gap - 5, 0.0f)) * 3.6f);
            waitForTraffic = waitForTraffic || wanted < 1;
        }
        if (sweepGap >= 0 && (trafficGap < 0 || sweepGap < trafficGap)) trafficGap = sweepGap;
    }
    if (reverseFrom > 0 && reverseFrom <= static_cast<int>(waypoints.size())) {
        // Stop where it backs up from: the way left from the nearest place on it.
        Vec3 here = node().position();
        int j = currentWaypoint;
        for (int k = currentWaypoint; k < reverseFrom; ++k)
            if (std::hypot(waypoints[static_cast<std::size_t>(k)].x - here.x, waypoints[static_cast<std::size_t>(k)].z - here.z) <
                std::hypot(waypoints[static_cast<std::size_t>(j)].x - here.x, waypoints[static_cast<std::size_t>(j)].z - here.z))
                j = k;
        float rest = std::hypot(waypoints[static_cast<std::size_t>(j)].x - here.x, waypoints[static_cast<std::size_t>(j)].z - here.z);
        for (int k = j + 1; k < reverseFrom; ++k)
            rest += std::hypot(waypoints[static_cast<std::size_t>(k)].x - waypoints[static_cast<std::size_t>(k - 1)].x,
                               waypoints[static_cast<std::size_t>(k)].z - waypoints[static_cast<std::size_t>(k - 1)].z);
        wanted = std::min(wanted, std::sqrt(2 * kBrakeDecel * std::max(rest - reachRadius * 0.5f, 0.0f)) * 3.6f + 3);
    }
    if (stopAtEnd) {
        // Plan the stop: the speed from which the rest of the way is enough to brake.
        float rest = std::hypot(local.x, local.z);
        for (std::size_t i = static_cast<std::size_t>(currentWaypoint) + 1; i < waypoints.size(); ++i)
            rest += std::hypot(waypoints[i].x - waypoints[i - 1].x, waypoints[i].z - waypoints[i - 1].z);
        float reach = std::max(rest - reachRadius * 0.5f, 0.0f);
        wanted = std::min(wanted, std::sqrt(2 * kBrakeDecel * reach) * 3.6f + 3);
    }
    if (waitForTraffic) {
        // Stand still until the way is clear: no creeping up on what it waits for.
        if (speed > kStoppedKmh) c.brake = 1;
        else c.handbrake = 1;
        return c;
    }
    c.gas = std::clamp((wanted - speed) / 8 + (followGuidance && speed < wanted + 1 ? 0.25f : 0.0f), 0.0f, 1.0f);
    if (speed > wanted + 2) c.brake = std::clamp((speed - wanted) / 8, 0.0f, 1.0f);
    return c;
}

void Autopilot::applyVehicle(const Controls& c) {
    holding_ = true;
    if (MobileButtons* mb = panel()) {
        press(mb->gasButton, c.gas);
        press(mb->brakeButton, c.brake);
        press(mb->handbrakeButton, c.handbrake);
        const auto& s = VehicleControlSettings::get();
        TouchWheel* wheel = mb->steeringWheel.get();
        if (s.wheelSteering && wheel && wheel->node().activeInHierarchy()) {
            wheel->touching = true;
            wheel->touchValue = c.steer;
        } else if (s.tiltSteering) {
            // The device held at the tilt that gives this much steering.
            if (auto* dev = dynamic_cast<SystemDevice*>(&engine().device()))
                dev->tilt.x = s.tiltSensitivity != 0 ? c.steer / s.tiltSensitivity : 0.0f, tilted_ = true;
        } else {
            press(mb->rightButton, std::max(c.steer, 0.0f));
            press(mb->leftButton, std::max(-c.steer, 0.0f));
        }
        return;
    }
    vehicle_->throttle = c.gas;
    vehicle_->brake = c.brake;
    vehicle_->steer = c.steer;
    vehicle_->handbrake = c.handbrake;
    vehicle_->boost = 1;
}

void Autopilot::applyOnFoot() {
    holding_ = true;
    if (!advance()) {
        press(walker_->forwardButton, 0);
        press(walker_->leftButton, 0);
        press(walker_->rightButton, 0);
        return;
    }
    Vec3 local = node().inverseTransformPoint(target());
    float angle = glm::degrees(std::atan2(local.x, local.z));
    float turn = std::clamp(angle / 20.0f, -1.0f, 1.0f);  // full turn rate beyond 20°
    press(walker_->rightButton, std::max(turn, 0.0f));
    press(walker_->leftButton, std::max(-turn, 0.0f));
    press(walker_->backButton, 0);
    // Turn on the spot first when the place is well off to a side.
    press(walker_->forwardButton, std::fabs(angle) < 45 ? 1.0f : 0.0f);
}

void Autopilot::replan() {
    replanIn_ = 0.5f;
    // Near a dock it backs into, the way is kept as planned: from past the mouth the road graph
    // would send it round the block.
    if (reverseFrom > 0 && reverseFrom <= static_cast<int>(waypoints.size())) {
        const Vec3& pullUp = waypoints[static_cast<std::size_t>(reverseFrom - 1)];
        Vec3 here = node().position();
        if (std::hypot(pullUp.x - here.x, pullUp.z - here.z) < 45) {
            // On from the nearest place of the kept way (the way runs from where it was planned).
            int end = reversing() ? static_cast<int>(waypoints.size()) : reverseFrom;
            int j = currentWaypoint;
            for (int k = currentWaypoint; k < end; ++k)
                if (std::hypot(waypoints[static_cast<std::size_t>(k)].x - here.x, waypoints[static_cast<std::size_t>(k)].z - here.z) <
                    std::hypot(waypoints[static_cast<std::size_t>(j)].x - here.x, waypoints[static_cast<std::size_t>(j)].z - here.z))
                    j = k;
            currentWaypoint = j;
            return;
        }
    }
    Guidance* g = Guidance::instance.get();
    int backFrom = -1;
    std::vector<Vec3> way = g ? g->route(node(), walker_ && !vehicle_, &backFrom) : std::vector<Vec3>{};
    reverseFrom = way.empty() ? -1 : backFrom;
    if (way.empty()) {
        // No goal left that this one can reach: stop where it is.
        if (!atEnd_) waypoints = {node().position()}, currentWaypoint = 0;
        return;
    }
    waypoints = std::move(way);
    currentWaypoint = 0;
    atEnd_ = false;
}

void Autopilot::countTraffic() {
    Vec3 here = node().position();
    for (VehicleController* v : liveVehicles()) {
        if (!v->aiDriven || v->currentSpeed < 3 || !v->node().activeInHierarchy()) continue;
        Vec3 p = v->node().position();
        if (std::hypot(p.x - here.x, p.z - here.z) > 25) continue;
        ObjectId oid = v->node().objectId();
        std::uint64_t key = (static_cast<std::uint64_t>(oid.index) << 32) | oid.generation;
        if (std::find(met_.begin(), met_.end(), key) != met_.end()) continue;
        met_.push_back(key);
        ++carsMet;
    }
}

void Autopilot::fixedUpdate() {
    if (!arrived && !waypoints.empty()) {
        seconds += engine().time.fixedDeltaTime;
        ++steps;
    }
    if (followGuidance && !arrived) {
        if ((replanIn_ -= engine().time.fixedDeltaTime) <= 0) replan();
        if (steps % 10 == 0) countTraffic();
    }
    if (vehicle_ && !panel()) applyVehicle(drive());  // channels are read by the next step
    else if (walker_ && !vehicle_) applyOnFoot();
}

void Autopilot::update() {
    if (vehicle_ && panel()) applyVehicle(drive());  // the panel hands it on in its own update
}

void Autopilot::release() {
    if (!holding_) return;
    holding_ = false;
    if (vehicle_) {
        if (MobileButtons* mb = Engine::hasCurrent() ? panel() : nullptr) {
            for (auto* b : {&mb->gasButton, &mb->brakeButton, &mb->handbrakeButton, &mb->leftButton, &mb->rightButton})
                press(*b, 0);
            if (TouchWheel* wheel = mb->steeringWheel.get()) wheel->touching = false, wheel->touchValue = 0;
            if (tilted_)
                if (auto* dev = dynamic_cast<SystemDevice*>(&engine().device())) dev->tilt.x = 0;
        } else {
            vehicle_->throttle = vehicle_->brake = vehicle_->steer = vehicle_->handbrake = 0;
        }
    } else if (walker_) {
        for (auto* b : {&walker_->forwardButton, &walker_->backButton, &walker_->leftButton, &walker_->rightButton})
            press(*b, 0);
    }
}

void Autopilot::onDisable() { release(); }

void Autopilot::engageGuidance() {
    engage({});
    followGuidance = true;
    replan();
}

void Autopilot::engage(std::vector<Vec3> places) {
    release();
    followGuidance = false;
    reverseFrom = -1;
    carsMet = 0;
    met_.clear();
    trafficGap = -1;
    replanIn_ = 0;
    waypoints = std::move(places);
    currentWaypoint = 0;
    arrived = atEnd_ = false;
    seconds = 0;
    steps = 0;
    setEnabled(true);
}

RV_REFLECT(Autopilot) {
    c.field("speedKmh", &Autopilot::speedKmh);
    c.field("reachRadius", &Autopilot::reachRadius);
    c.field("stopAtEnd", &Autopilot::stopAtEnd);
    c.field("currentWaypoint", &Autopilot::currentWaypoint);
    c.field("arrived", &Autopilot::arrived);
    c.field("seconds", &Autopilot::seconds);
    c.field("steps", &Autopilot::steps);
    c.field("followGuidance", &Autopilot::followGuidance);
    c.field("carsMet", &Autopilot::carsMet);
    c.field("reverseFrom", &Autopilot::reverseFrom);
    c.op("release", &Autopilot::release);
}

} // namespace rv::game
