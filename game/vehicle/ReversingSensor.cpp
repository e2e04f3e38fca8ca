/*
 * While the vehicle is in reverse and under control, each physics step casts rays backwards and
 * keeps the shortest hit in `nearest`. beepSeconds() only converts that stored distance, so its
 * answer is as fresh as the last step.
 */
#include "game/vehicle/ReversingSensor.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneNode.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/VehicleController.h"

#include <algorithm>

namespace rv::game {

float ReversingSensor::beepSeconds() const {
    if (nearest < 0 || range <= 0) return slowBeepSeconds;
    // Linear between the two intervals: with the defaults, 2 m of 8 m gives 0.12 + 0.78 * 0.25 =
    // 0.315 s.
    float share = std::clamp(nearest / range, 0.0f, 1.0f);
    return fastBeepSeconds + (slowBeepSeconds - fastBeepSeconds) * share;
}

void ReversingSensor::awake() { vehicle_ = node().getComponent<VehicleController>(); }

void ReversingSensor::fixedUpdate() {
    // Reset ahead of the early returns, so a distance from the last reversing does not linger
    // after a shift to forward.
    nearest = -1;
    VehicleController* v = vehicle_.get();
    if (!v || v->gear >= 0 || !v->controlEnabled) return;
    auto* world = engine().system<PhysicsWorld>();
    if (!world) return;
    const Vec3 size = v->tuning.chassisSize, centre = v->tuning.chassisCenter;
    const Rigidbody* own = node().getComponent<Rigidbody>();
    Vec3 back = -node().forward();
    // Three beams across the rear at bumper height, as the sensors in a bumper sit.
    for (float across : {-0.4f, 0.0f, 0.4f}) {
        Vec3 from =
            node().transformPoint({across * size.x, centre.y - size.y * 0.25f, centre.z - size.z * 0.5f - 0.05f});
        // The vehicle's own body is passed to be left out, or the beams could report the vehicle
        // itself.
        if (auto hit = world->raycast(from, back, range, kAllLayers, own))
            if (nearest < 0 || hit->distance < nearest) nearest = hit->distance;
    }
}

RV_REFLECT(ReversingSensor) {
    c.field("range", &ReversingSensor::range);
    c.field("slowBeepSeconds", &ReversingSensor::slowBeepSeconds);
    c.field("fastBeepSeconds", &ReversingSensor::fastBeepSeconds);
    c.field("nearest", &ReversingSensor::nearest);
}

}  // namespace rv::game
