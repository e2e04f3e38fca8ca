#include "game/vehicle/ChaseCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleEvents.h"

#include <cmath>

namespace rv::game {
namespace {

constexpr float kSnapPitchDegrees = 10;
constexpr float kOnFootDistance = 4;
constexpr float kOnFootHeight = 2.2f;

Quat lookRotation(Vec3 forward) {
    if (glm::length(forward) < 1e-5f) return Quat(1, 0, 0, 0);
    forward = glm::normalize(forward);
    float yaw = std::atan2(forward.x, forward.z);
    float pitch = -std::asin(std::clamp(forward.y, -1.0f, 1.0f));
    return glm::angleAxis(yaw, Vec3(0, 1, 0)) * glm::angleAxis(pitch, Vec3(1, 0, 0));
}

Vec3 flatForward(const SceneNode& n) {
    Vec3 f = n.forward();
    f.y = 0;
    return glm::length(f) < 1e-5f ? Vec3(0, 0, 1) : glm::normalize(f);
}

} // namespace

void ChaseCamera::SetTarget(SceneNode* vehicle) { target = vehicle; }

void ChaseCamera::SetTargetPath(const std::string& path) { SetTarget(engine().findNode(path)); }

void ChaseCamera::SnapBehind() {
    viewStep = 0;
    SceneNode* t = target.get();
    if (!t) return;
    node().setPosition(t->position());
    node().setRotation(t->rotation() * glm::angleAxis(glm::radians(kSnapPitchDegrees), Vec3(1, 0, 0)));
}

void ChaseCamera::NextView() {
    viewStep = viewStep >= 5 ? 0 : viewStep + 1;
    switch (viewStep) {
    case 0: {
        viewMode = Chase;
        distance = defaultDistance;
        height = defaultHeight;
        VehicleController* v = target ? target->getComponent<VehicleController>() : nullptr;
        if (v && v->cameraDistance > 0) distance = v->cameraDistance;
        if (v && v->cameraHeight > 0) height = v->cameraHeight;
        break;
    }
    case 1:
        viewMode = Cockpit;
        vehicleEvents().viewStepped.emit(*this, viewMode);
        break;
    case 2:
        viewMode = Chassis;
        vehicleEvents().viewStepped.emit(*this, viewMode);
        break;
    case 3: viewMode = Wheel; break;
    case 4: viewMode = Fixed; break;
    default:
        viewMode = Chase;
        distance = 9;
        height = 8;
        break;
    }
}

void ChaseCamera::lateUpdate() {
    SceneNode* followed = viewMode == OnFoot ? character.get() : target.get();
    if (!followed) return;
    float dt = engine().time.deltaTime;
    float blend = 1 - std::exp(-followSharpness * dt);
    Vec3 pos = node().position();
    Quat rot = node().rotation();
    Vec3 at = followed->position();
    switch (viewMode) {
    case Cockpit:
    case Chassis:
    case Wheel: {
        VehicleController* v = followed->getComponent<VehicleController>();
        Vec3 offset = viewMode == Cockpit ? (v ? v->cockpitOffset : Vec3(0, 1.6f, 0.6f))
                      : viewMode == Chassis ? Vec3(0, 0.4f, -1.0f)
                                            : Vec3(1.6f, 0.6f, 1.2f);
        pos = followed->transformPoint(offset);
        rot = followed->rotation();
        break;
    }
    case Fixed: rot = lookRotation(at - pos); break;
    case OnFoot: {
        Vec3 want = at - flatForward(*followed) * kOnFootDistance + Vec3(0, kOnFootHeight, 0);
        pos = glm::mix(pos, want, blend);
        rot = lookRotation(at + Vec3(0, 1.5f, 0) - pos);
        break;
    }
    default: {
        Vec3 want = at - flatForward(*followed) * distance + Vec3(0, height, 0);
        pos = glm::mix(pos, want, blend);
        rot = lookRotation(at + Vec3(0, 1, 0) - pos);
        break;
    }
    }
    node().setPosition(pos);
    node().setRotation(rot);
}

RV_REFLECT(ChaseCamera) {
    c.field("target", &ChaseCamera::target);
    c.field("character", &ChaseCamera::character);
    c.field("chassisCamera", &ChaseCamera::chassisCamera);
    c.field("viewMode", &ChaseCamera::viewMode);
    c.field("viewStep", &ChaseCamera::viewStep);
    c.field("distance", &ChaseCamera::distance);
    c.field("height", &ChaseCamera::height);
    c.field("defaultDistance", &ChaseCamera::defaultDistance);
    c.field("defaultHeight", &ChaseCamera::defaultHeight);
    c.field("followSharpness", &ChaseCamera::followSharpness);
    c.op("SetTarget", &ChaseCamera::SetTargetPath);
    c.op("SnapBehind", &ChaseCamera::SnapBehind);
    c.op("NextView", &ChaseCamera::NextView);
}

} // namespace rv::game
