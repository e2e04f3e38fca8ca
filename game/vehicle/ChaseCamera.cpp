#include "game/vehicle/ChaseCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/VehicleController.h"
#include "game/vehicle/VehicleEvents.h"

#include <cmath>

namespace rv::game {
namespace {

constexpr float kSnapPitchDegrees = 10;
constexpr float kOnFootDistance = 4;
constexpr float kOnFootHeight = 2.2f;
constexpr float kJumpMetres = 25;         // a followed object that moved this far in a frame was placed, not driven
constexpr float kReversingMs = 1.0f;      // backing up faster than this turns the chase views round
constexpr float kTurnSharpness = 2.5f;    // how fast the chase views swing round, 1/s
constexpr float kWallGap = 0.4f;          // metres kept in front of what blocks the view
constexpr float kRoadsideReach = 70;      // the roadside camera moves on once the vehicle is this far away
constexpr float kRoadsidePassed = 12;     // ... or once the vehicle is this far past it
constexpr float kLeastTurnRadPerS = 0.5f;  // the chase views' slowest swing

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

// The vehicle's body box (its own collider, else its preset's), for views placed round it.
void bodyBox(SceneNode& vehicle, Vec3& size, Vec3& centre) {
    size = Vec3(1.8f, 1.2f, 4.2f);
    centre = Vec3(0, 0.6f, 0);
    if (auto* box = vehicle.getComponent<BoxCollider>()) {
        size = box->size();
        centre = box->center();
    } else if (auto* v = vehicle.getComponent<VehicleController>()) {
        size = v->tuning.chassisSize;
        centre = v->tuning.chassisCenter;
    }
}

} // namespace

void ChaseCamera::awake() {
    if (auto* world = engine().system<PhysicsWorld>())
        for (int layer = 0; layer < 32; ++layer) world->setLayerCollision(kViewBlockerLayer, layer, false);
}

void ChaseCamera::SetTarget(SceneNode* vehicle) { target = vehicle; }

void ChaseCamera::SetTargetPath(const std::string& path) { SetTarget(engine().findNode(path)); }

void ChaseCamera::SnapBehind() {
    viewStep = 0;
    snapPending_ = true;
    SceneNode* t = target.get();
    if (!t) return;
    node().setPosition(t->position());
    node().setRotation(t->rotation() * glm::angleAxis(glm::radians(kSnapPitchDegrees), Vec3(1, 0, 0)));
}

void ChaseCamera::NextView() {
    viewStep = viewStep >= 5 ? 0 : viewStep + 1;
    snapPending_ = true;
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

std::string ChaseCamera::viewName() const {
    switch (viewMode) {
    case Cockpit: return "cabin";
    case Chassis: return "far";
    case Wheel: return "side";
    case Fixed: return "roadside";
    case OnFoot: return "on foot";
    default: return viewStep == 5 ? "high chase" : "chase";
    }
}

Vec3 ChaseCamera::pullIn(Vec3 pivot, Vec3 want, SceneNode& followed) {
    lineOfSightClear = true;
    auto* world = engine().system<PhysicsWorld>();
    Vec3 ray = want - pivot;
    float length = glm::length(ray);
    if (!world || length < 1e-3f) return want;
    Vec3 dir = ray / length;
    const Rigidbody* own = followed.getComponent<Rigidbody>();
    // Only what stands still blocks the view: the vehicle's own cargo and passing cars do not.
    float from = 0;
    for (int tries = 0; tries < 6 && from < length; ++tries) {
        auto hit = world->raycast(pivot + dir * from, dir, length - from, kAllLayers, own);
        if (!hit) break;
        float at = from + hit->distance;
        if (!hit->body) {
            lineOfSightClear = false;
            return pivot + dir * std::max(at - kWallGap, 0.5f);
        }
        from = at + 0.05f;
    }
    return want;
}

void ChaseCamera::placeMirrors(SceneNode& vehicle, bool shown, bool rearShown) {
    SceneNode* nodes[] = {mirrorLeft.get(), mirrorRight.get(), mirrorRear.get()};
    for (SceneNode* m : nodes) {
        bool on = shown || (rearShown && m == mirrorRear.get());
        if (m && m->activeSelf() != on) m->setActive(on);
    }
    if (!shown && !rearShown) return;
    Vec3 size, centre;
    bodyBox(vehicle, size, centre);
    VehicleController* v = vehicle.getComponent<VehicleController>();
    Vec3 seat = v ? v->cockpitOffset : Vec3(0, 1.6f, 0.6f);
    Quat back = vehicle.rotation() * glm::angleAxis(glm::pi<float>(), Vec3(0, 1, 0));
    float halfWidth = size.x * 0.5f;
    // Door mirrors on arms well clear of the cab, turned outwards: they show the lanes beside and
    // behind the truck, not its own flank and cargo.
    if (SceneNode* m = mirrorLeft.get()) {
        m->setPosition(vehicle.transformPoint({-halfWidth - 1.0f, seat.y + 0.2f, seat.z + 0.3f}));
        m->setRotation(back * glm::angleAxis(glm::radians(14.0f), Vec3(0, 1, 0)));
    }
    if (SceneNode* m = mirrorRight.get()) {
        m->setPosition(vehicle.transformPoint({halfWidth + 1.0f, seat.y + 0.2f, seat.z + 0.3f}));
        m->setRotation(back * glm::angleAxis(glm::radians(-14.0f), Vec3(0, 1, 0)));
    }
    // The rear view looks from over the back of the vehicle at the road behind it.
    if (SceneNode* m = mirrorRear.get()) {
        float top = centre.y + size.y * 0.5f;
        m->setPosition(vehicle.transformPoint({0, top + 0.6f, centre.z - size.z * 0.5f - 0.2f}));
        m->setRotation(back * glm::angleAxis(glm::radians(12.0f), Vec3(1, 0, 0)));
    }
}

void ChaseCamera::lateUpdate() {
    SceneNode* walker = character.get();
    // A level without a walking character (car transport) follows the vehicle in any view.
    SceneNode* followed = viewMode == OnFoot && walker && walker->activeInHierarchy() ? walker : target.get();
    if (!followed) return;
    Vec3 at = followed->position();
    // At a level start, a change of what is followed, or a vehicle put somewhere else, the
    // camera is placed at once instead of gliding there through the world.
    bool snap = snapPending_ || lastFollowed_.get() != followed || glm::distance(at, lastAt_) > kJumpMetres;
    snapPending_ = false;
    lastFollowed_ = followed;
    lastAt_ = at;
    float dt = engine().time.deltaTime;
    float blend = snap ? 1.0f : 1 - std::exp(-followSharpness * dt);

    VehicleController* vehicle = followed->getComponent<VehicleController>();
    Vec3 wantHeading = flatForward(*followed);
    if (vehicle && vehicle->forwardSpeed() < -kReversingMs) wantHeading = -wantHeading;
    if (snap) {
        heading_ = wantHeading;
    } else {
        // Turned by the angle, not mixed as vectors: a heading and its opposite mix to nothing,
        // which left the camera in front of the truck after it had backed up.
        float now = std::atan2(heading_.x, heading_.z), want = std::atan2(wantHeading.x, wantHeading.z);
        float gap = std::remainder(want - now, 2 * glm::pi<float>());
        float turn = gap * (1 - std::exp(-kTurnSharpness * dt));
        float least = std::min(std::fabs(gap), kLeastTurnRadPerS * dt);  // the last degrees do not crawl
        if (std::fabs(turn) < least) turn = std::copysign(least, gap);
        heading_ = Vec3(std::sin(now + turn), 0, std::cos(now + turn));
    }

    Vec3 pos = node().position();
    Quat rot = node().rotation();
    lineOfSightClear = true;
    switch (viewMode) {
    case Cockpit: {
        pos = followed->transformPoint(vehicle ? vehicle->cockpitOffset : Vec3(0, 1.6f, 0.6f));
        // Eyes on the road a little below the horizon, as a driver sits.
        rot = followed->rotation() * glm::angleAxis(glm::radians(6.0f), Vec3(1, 0, 0));
        break;
    }
    case Chassis: {
        // Far view: well behind and above, the whole vehicle and the road round it in sight.
        Vec3 want = at - heading_ * (distance * 1.8f) + Vec3(0, height * 1.6f + 2, 0);
        Vec3 pivot = at + Vec3(0, 1.5f, 0);
        pos = glm::mix(pos, pullIn(pivot, want, *followed), blend);
        rot = lookRotation(at + heading_ * 8.0f - pos);
        break;
    }
    case Wheel: {
        // Beside the cab, outside the body, looking forward along the road.
        Vec3 size, centre;
        bodyBox(*followed, size, centre);
        Vec3 seat = vehicle ? vehicle->cockpitOffset : Vec3(0, 1.6f, 0.6f);
        pos = followed->transformPoint({-size.x * 0.5f - 1.1f, seat.y + 0.4f, seat.z - 1.0f});
        rot = followed->rotation() * glm::angleAxis(glm::radians(5.0f), Vec3(1, 0, 0));
        break;
    }
    case Fixed: {
        // A camera at the roadside ahead; once the vehicle has gone by it, the next one ahead.
        bool passed = glm::dot(Vec2(at.x - pos.x, at.z - pos.z), Vec2(heading_.x, heading_.z)) > kRoadsidePassed;
        if (snap || passed || glm::distance(pos, at) > kRoadsideReach) {
            Vec3 side(heading_.z, 0, -heading_.x);
            Vec3 want = at + heading_ * (kRoadsideReach * 0.6f) + side * 10.0f + Vec3(0, 2.5f, 0);
            pos = pullIn(at + Vec3(0, 1.5f, 0), want, *followed);
        }
        rot = lookRotation(at + Vec3(0, 1, 0) - pos);
        break;
    }
    case OnFoot: {
        Vec3 want = at - flatForward(*followed) * kOnFootDistance + Vec3(0, kOnFootHeight, 0);
        Vec3 safe = pullIn(at + Vec3(0, 1.5f, 0), want, *followed);
        pos = lineOfSightClear ? glm::mix(pos, safe, blend) : safe;
        rot = lookRotation(at + Vec3(0, 1.5f, 0) - pos);
        break;
    }
    default: {
        Vec3 want = at - heading_ * distance + Vec3(0, height, 0);
        Vec3 safe = pullIn(at + Vec3(0, 1.5f, 0), want, *followed);
        // Pulling in is at once (never through the wall); letting out again glides.
        pos = lineOfSightClear ? glm::mix(pos, safe, blend) : safe;
        rot = lookRotation(at + Vec3(0, 1, 0) - pos);
        break;
    }
    }
    node().setPosition(pos);
    node().setRotation(rot);
    // In reverse the rear view shows in every view, as a reversing camera's picture.
    bool reverse = vehicle && vehicle->gear < 0 && vehicle->controlEnabled && viewMode != OnFoot;
    placeMirrors(*followed, viewMode == Cockpit, reverse);
}

RV_REFLECT(ChaseCamera) {
    c.field("target", &ChaseCamera::target);
    c.field("character", &ChaseCamera::character);
    c.field("chassisCamera", &ChaseCamera::chassisCamera);
    c.field("mirrorLeft", &ChaseCamera::mirrorLeft);
    c.field("mirrorRight", &ChaseCamera::mirrorRight);
    c.field("mirrorRear", &ChaseCamera::mirrorRear);
    c.field("viewMode", &ChaseCamera::viewMode);
    c.field("viewStep", &ChaseCamera::viewStep);
    c.field("distance", &ChaseCamera::distance);
    c.field("height", &ChaseCamera::height);
    c.field("defaultDistance", &ChaseCamera::defaultDistance);
    c.field("defaultHeight", &ChaseCamera::defaultHeight);
    c.field("followSharpness", &ChaseCamera::followSharpness);
    c.field("lineOfSightClear", &ChaseCamera::lineOfSightClear);
    c.op("SetTarget", &ChaseCamera::SetTargetPath);
    c.op("SnapBehind", &ChaseCamera::SnapBehind);
    c.op("NextView", &ChaseCamera::NextView);
}

} // namespace rv::game
