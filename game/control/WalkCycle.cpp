/*
 * Swings hips and shoulders and bobs the body from the distance the node really covered, not from
 * input. Each update measures the move since last_, eases amount_ towards the pace and advances
 * phase_ by the distance. start() must run first, since it records the position and the rest pose
 * these steps build on.
 */
#include "game/control/WalkCycle.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rv::game {

namespace {
void swing(const Ref<SceneNode>& limb, float degrees) {
    if (SceneNode* n = limb.get()) n->setLocalEulerAngles({degrees, 0, 0});
}
}  // namespace

void WalkCycle::start() {
    last_ = node().position();
    rest_ = node().localPosition();
}

void WalkCycle::update() {
    const float dt = engine().time.deltaTime;
    // Leaves last_ alone, so movement in a frame without time counts in the next.
    if (dt <= 0) return;
    const Vec3 now = node().position();
    Vec3 moved = now - last_;
    last_ = now;
    moved.y = 0;
    const float distance = glm::length(moved);
    // Carried in the truck (or put back at a seat) the jump is no step.
    const float speed = distance / dt > 12 ? 0.0f : distance / dt;
    const float target = std::clamp(speed / std::max(walkSpeed, 0.1f), 0.0f, 1.0f);
    // The cap at 1 stops a frame longer than 1/8 s from overshooting.
    amount_ += (target - amount_) * std::min(1.0f, dt * 8);
    // Backwards steps turn the cycle the other way.
    const float sign = glm::dot(moved, node().forward()) < 0 ? -1.0f : 1.0f;
    constexpr float kTau = 2 * std::numbers::pi_v<float>;
    // One stride is a full cycle: a quarter of a stride adds a quarter turn. The extra kTau keeps
    // short backward steps from going negative.
    if (speed > 0) phase_ = std::fmod(phase_ + sign * distance / std::max(stride, 0.1f) * kTau + kTau, kTau);
    else if (amount_ < 0.02f) phase_ = 0;
    const float s = std::sin(phase_);
    swing(hipLeft, legSwing * amount_ * s);
    swing(hipRight, -legSwing * amount_ * s);
    swing(shoulderLeft, -armSwing * amount_ * s);
    swing(shoulderRight, armSwing * amount_ * s);
    // Built from rest_ each time, so bobs do not add up.
    node().setLocalPosition(rest_ + Vec3(0, bob * amount_ * std::fabs(std::sin(phase_)), 0));
}

RV_REFLECT(WalkCycle) {
    c.field("hipLeft", &WalkCycle::hipLeft);
    c.field("hipRight", &WalkCycle::hipRight);
    c.field("shoulderLeft", &WalkCycle::shoulderLeft);
    c.field("shoulderRight", &WalkCycle::shoulderRight);
    c.field("stride", &WalkCycle::stride);
    c.field("legSwing", &WalkCycle::legSwing);
    c.field("armSwing", &WalkCycle::armSwing);
    c.field("bob", &WalkCycle::bob);
    c.field("walkSpeed", &WalkCycle::walkSpeed);
}

}  // namespace rv::game
