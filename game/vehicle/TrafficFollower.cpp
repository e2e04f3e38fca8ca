/*
 * Each physics step turns the position of the current waypoint into steering and a wanted speed,
 * lowers that speed for an obstacle found by a ray, and writes the result as inputs to the
 * VehicleController on the same node. awake() has to run first, since it finds or adds that
 * controller and marks it as AI driven. A step that only moves on to the next waypoint leaves the
 * previous inputs in place.
 */
#include "game/vehicle/TrafficFollower.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/platform/Tags.h"
#include "game/vehicle/VehicleController.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

void TrafficFollower::awake() {
    node().tag = tags::TrafficCar;
    vehicle_ = node().getComponent<VehicleController>();
    if (!vehicle_) vehicle_ = node().addComponent<VehicleController>();
    vehicle_->aiDriven = true;
    vehicle_->controlEnabled = true;
    vehicle_->engineOn = true;
}

void TrafficFollower::fixedUpdate() {
    if (!vehicle_ || waypoints.empty()) return;
    // The index can be set from outside and the list can shrink, so a value out of range restarts
    // the loop at 0.
    if (currentWaypoint < 0 || currentWaypoint >= static_cast<int>(waypoints.size())) currentWaypoint = 0;
    SceneNode* wp = waypoints[static_cast<std::size_t>(currentWaypoint)].get();
    if (!wp) {
        currentWaypoint = (currentWaypoint + 1) % static_cast<int>(waypoints.size());
        return;
    }
    Vec3 local = node().inverseTransformPoint(wp->position());
    // Height is left out of the distance, so a waypoint above or below the road can still be
    // reached.
    if (std::hypot(local.x, local.z) < reachRadius) {
        currentWaypoint = (currentWaypoint + 1) % static_cast<int>(waypoints.size());
        return;
    }
    const VehicleTuning& t = vehicle_->tuning;
    float angle = std::atan2(local.x, local.z);
    // Full lock is reached once the waypoint lies maxSteerDegrees off the nose: with 30 degrees,
    // an angle of 15 gives 0.5.
    float steer = std::clamp(angle / glm::radians(std::max(t.maxSteerDegrees, 1.0f)), -1.0f, 1.0f);

    // Look ahead from the front bumper, farther at speed.
    float speed = vehicle_->currentSpeed;
    float wanted = speedKmh * (1 - 0.5f * std::fabs(steer));  // slower through bends
    obstacleDistance = -1;
    if (auto* world = engine().system<PhysicsWorld>()) {
        float front = t.chassisCenter.z + t.chassisSize.z / 2;
        Vec3 from = node().transformPoint({0, t.chassisCenter.y, front + 0.1f});
        // Adds 1.5 seconds of travel: at 36 km/h, which is 10 m/s, a lookAhead of 12 becomes 27 m.
        // With a stopGap of 3, a hit at 15 m then allows (15 - 3) / (27 - 3), half of speedKmh.
        float reach = lookAhead + speed / 3.6f * 1.5f;
        if (auto hit = world->raycast(from, node().forward(), reach, kAllLayers, node().getComponent<Rigidbody>())) {
            obstacleDistance = hit->distance;
            wanted = std::min(wanted, speedKmh * std::clamp((hit->distance - stopGap) / std::max(reach - stopGap, 0.1f), 0.0f, 1.0f));
        }
    }
    vehicle_->steer = steer;
    vehicle_->boost = 1;
    if (wanted < 1) {
        // Held by the handbrake: a held brake pedal at a standstill would select reverse.
        vehicle_->throttle = 0;
        vehicle_->brake = speed > 2 ? 1.0f : 0.0f;
        vehicle_->handbrake = 1;
        return;
    }
    vehicle_->handbrake = 0;
    vehicle_->throttle = std::clamp((wanted - speed) / 10, 0.0f, 1.0f);
    // Between wanted and wanted + 3 km/h the vehicle coasts, so gas and brake do not alternate
    // around the target speed.
    vehicle_->brake = speed > wanted + 3 ? std::clamp((speed - wanted) / 10, 0.0f, 1.0f) : 0.0f;
}

RV_REFLECT(TrafficFollower) {
    c.field("waypoints", &TrafficFollower::waypoints);
    c.field("speedKmh", &TrafficFollower::speedKmh);
    c.field("reachRadius", &TrafficFollower::reachRadius);
    c.field("lookAhead", &TrafficFollower::lookAhead);
    c.field("stopGap", &TrafficFollower::stopGap);
    c.field("currentWaypoint", &TrafficFollower::currentWaypoint);
    c.field("obstacleDistance", &TrafficFollower::obstacleDistance);
}

} // namespace rv::game
