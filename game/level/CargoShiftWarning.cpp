#include "game/level/CargoShiftWarning.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/CargoActivator.h"
#include "game/level/LevelConstants.h"

#include <algorithm>
#include <cmath>

namespace rv::game {

rv::Ref<CargoShiftWarning> CargoShiftWarning::instance;

void CargoShiftWarning::awake() {
    instance = this;
    if (warningText) warningText->node().setActive(false);
}

void CargoShiftWarning::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void CargoShiftWarning::fixedUpdate() {
    const float dt = rv::engine().time.fixedDeltaTime;
    sinceWarn_ += dt;
    // Found once: a search of the scene every physics step would cost more than the rest.
    if (!cargo_) cargo_ = rv::engine().findObjectOfType<CargoActivator>();
    CargoActivator* cargo = cargo_.get();
    rv::SceneNode* truck = cargo ? cargo->maintruck.get() : nullptr;
    rv::SceneNode* set = cargo ? cargo->activeCargo() : nullptr;
    auto* body = truck && truck->activeInHierarchy() ? truck->getComponent<rv::Rigidbody>() : nullptr;
    if (!body || !set || !set->activeInHierarchy() || dt <= 0) {
        haveLast_ = false;
        lastLocal_.clear();
        present_ = 0;
        return;
    }
    const rv::Vec3 v = body->velocity();
    present_ += dt;
    if (haveLast_) {
        // What the bed does to what rests on it: its acceleration less gravity, averaged over a
        // moment (friction takes a while to give), split into the push along the bed's surface
        // and the push up (which friction scales with).
        const rv::Vec3 push = (v - lastVelocity_) / dt + rv::Vec3(0, 9.81f, 0);
        push_ += (push - push_) * std::min(1.0f, dt / std::max(smoothing, dt));
        // Poses as the simulation has them after its last step: the nodes may show a pose between
        // two steps for drawing, which differs from piece to truck with the frame lengths.
        auto stepPose = [](const rv::SceneNode& n, rv::Vec3& p, rv::Quat& q) {
            const auto* rb = n.getComponent<rv::Rigidbody>();
            if (!rb || !rb->stepPose(p, q)) p = n.position(), q = n.rotation();
        };
        rv::Vec3 truckAt;
        rv::Quat truckTurn;
        stepPose(*truck, truckAt, truckTurn);
        const rv::Quat toTruckTurn = glm::inverse(truckTurn);
        const rv::Vec3 up = truckTurn * rv::Vec3(0, 1, 0);
        const float upward = glm::dot(push_, up);
        const float along = glm::length(push_ - upward * up);
        demand = along / std::max(upward, 0.5f);
        // A piece already moving across the bed warns whatever the push: its speed in the
        // truck's own space, up and down left out (a bump lifts it without moving it off).
        slip = 0;
        std::size_t i = 0;
        for (const auto& piece : set->children()) {
            if (piece->tag != tags::Cargo) continue;
            rv::Vec3 at;
            rv::Quat turn;
            stepPose(*piece, at, turn);
            rv::Vec3 local = toTruckTurn * (at - truckAt);
            if (i < lastLocal_.size()) {
                rv::Vec3 d = (local - lastLocal_[i]) / dt;
                slip = std::max(slip, std::hypot(d.x, d.z));
                lastLocal_[i] = local;
            } else {
                lastLocal_.push_back(local);
            }
            ++i;
        }
        if (present_ > settleSeconds) {
            peakDemand = std::max(peakDemand, demand);
            if (demand >= warnAt || slip >= slideSpeed) sinceWarn_ = 0;
        }
    }
    lastVelocity_ = v;
    haveLast_ = true;
}

void CargoShiftWarning::lateUpdate() {
    bool on = sinceWarn_ <= holdSeconds;
    if (on && !shifting)
        if (rv::AudioSource* src = creakSource.get())
            if (auto clip = rv::AudioClip::find(creakClip)) src->playOneShot(clip, 0.8f);
    shifting = on;
    if (rv::UiText* t = warningText.get()) {
        t->text = kCargoShiftingText;
        if (t->node().activeSelf() != on) t->node().setActive(on);
    }
}

RV_REFLECT(CargoShiftWarning) {
    c.field("warningText", &CargoShiftWarning::warningText);
    c.field("creakSource", &CargoShiftWarning::creakSource);
    c.field("creakClip", &CargoShiftWarning::creakClip);
    c.field("warnAt", &CargoShiftWarning::warnAt);
    c.field("slideSpeed", &CargoShiftWarning::slideSpeed);
    c.field("holdSeconds", &CargoShiftWarning::holdSeconds);
    c.field("smoothing", &CargoShiftWarning::smoothing);
    c.field("settleSeconds", &CargoShiftWarning::settleSeconds);
    c.field("slip", &CargoShiftWarning::slip);
    c.field("shifting", &CargoShiftWarning::shifting);
    c.field("demand", &CargoShiftWarning::demand);
    c.field("peakDemand", &CargoShiftWarning::peakDemand);
}

}  // namespace rv::game
