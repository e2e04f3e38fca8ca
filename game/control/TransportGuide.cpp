/*
 * Points the player from the car being driven to the trailer slot on show. Each frame picks one
 * car and one slot, and their names, the panel and both markers follow from that choice. Only when
 * both exist are the markers moved and the arrow and distance worked out, so bearing_ otherwise
 * keeps its last value.
 */
#include "game/control/TransportGuide.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/control/GuidanceDisplay.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleController.h"

#include <cmath>

namespace rv::game {

rv::Ref<TransportGuide> TransportGuide::instance;

namespace {

void show(const rv::Ref<rv::SceneNode>& n, bool shown) {
    if (rv::SceneNode* s = n.get())
        if (s->activeSelf() != shown) s->setActive(shown);
}

}  // namespace

void TransportGuide::awake() {
    instance = this;
    if (hintText) hintText->text = "DRIVE THE CAR UNDER THE YELLOW ARROW UP THE RAMP ONTO THE GREEN SLOT";
}

void TransportGuide::onDestroy() {
    if (instance.get() == this) instance = nullptr;
    // Only the panel is hidden here; the markers are left as they were.
    show(panel, false);
}

void TransportGuide::lateUpdate() {
    clock_ += rv::engine().time.deltaTime;
    rv::SceneNode* car = nullptr;
    for (const auto& c : cars) {
        auto* v = c ? c->getComponent<VehicleController>() : nullptr;
        // There is no early exit, so if several cars qualify, the last in the list wins; the slots
        // work the same way.
        if (v && v->controlEnabled && c->activeInHierarchy()) car = c.get();
    }
    rv::SceneNode* slot = nullptr;
    for (const auto& s : slots)
        if (s && s->activeInHierarchy()) slot = s.get();
    car_ = car ? car->name : "";
    slot_ = slot && car ? slot->name : "";
    bool guiding = car && slot;
    show(panel, guiding);
    show(carMarker, guiding);
    show(slotMarker, guiding);
    if (!guiding) return;
    // Both markers bob so they catch the eye; the car's floats over its roof.
    float bob = 0.25f * std::sin(clock_ * 3.0f);
    // The bob is added here and subtracted below, so one marker rises while the other sinks: this
    // one moves between 2.75 and 3.25 above the car's position.
    if (rv::SceneNode* m = carMarker.get()) m->setPosition(car->position() + rv::Vec3(0, 3.0f + bob, 0));
    if (rv::SceneNode* m = slotMarker.get()) m->setPosition(slot->position() + rv::Vec3(0, 2.2f - bob, 0));
    rv::Vec3 heading = car->forward();
    if (auto* cam = rv::engine().findObjectOfType<ChaseCamera>()) {
        rv::Vec3 f = cam->node().forward();
        // A camera looking almost straight down has no usable level direction, so the car's
        // heading stays in use.
        if (std::hypot(f.x, f.z) > 0.05f) heading = f;
    }
    bearing_ = GuidanceDisplay::bearingTo(car->position(), heading, slot->position());
    // The sign is flipped for the turn about z: a bearing of 90 turns the arrow by -90 degrees.
    if (rv::SceneNode* a = arrow.get()) a->setLocalRotation(glm::angleAxis(glm::radians(-bearing_), rv::Vec3(0, 0, 1)));
    rv::Vec3 d = slot->position() - car->position();
    // Level distance only; the slot's height above the car does not count.
    if (distanceText) distanceText->text = GuidanceDisplay::distanceLabel(std::hypot(d.x, d.z));
}

RV_REFLECT(TransportGuide) {
    c.field("cars", &TransportGuide::cars);
    c.field("slots", &TransportGuide::slots);
    c.field("carMarker", &TransportGuide::carMarker);
    c.field("slotMarker", &TransportGuide::slotMarker);
    c.field("panel", &TransportGuide::panel);
    c.field("arrow", &TransportGuide::arrow);
    c.field("distanceText", &TransportGuide::distanceText);
    c.field("hintText", &TransportGuide::hintText);
}

}  // namespace rv::game
