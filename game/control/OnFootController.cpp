/*
 * Drives the walking character through a physics body that awake() finds or creates. Each
 * fixedUpdate() turns the node first and then sets the velocity along its new forward direction,
 * so a turn affects the same step.
 */
#include "game/control/OnFootController.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/DesktopInput.h"

#include <algorithm>

namespace rv::game {

void OnFootController::awake() {
    body_ = node().getComponent<Rigidbody>();
    if (!body_) body_ = node().addComponent<Rigidbody>();
    body_->setMass(mass);
    body_->setFreezeRotation(true);  // stays upright; turning is set by this script
    body_->setInterpolation(Interpolation::Interpolate);
    // An existing collider is kept as it is, and radius and height are then not applied.
    if (!node().getComponent<Collider>()) {
        auto* capsule = node().addComponent<CapsuleCollider>();
        capsule->setRadius(radius);
        capsule->setHeight(height);
        // Half the height up puts the capsule's bottom at the node's origin: 0.9 for a height of
        // 1.8.
        capsule->setCenter({0, height / 2, 0});
    }
}

float OnFootController::input(const Ref<TouchButton>& button, const char* action) const {
    // A button that is present wins outright; the desktop action is not added to it.
    if (TouchButton* b = button.get()) return b->refresh();
    return DesktopInput::action(action);
}

void OnFootController::fixedUpdate() {
    if (!body_ || !body_->inWorld()) return;
    float dt = engine().time.fixedDeltaTime;
    float walk = input(forwardButton, "gas") - input(backButton, "brake");
    float turn = input(rightButton, "right") - input(leftButton, "left");
    if (turn != 0) {
        Vec3 e = node().eulerAngles();
        // Also zeroes pitch and roll. At 120 degrees per second, a 0.02 s step turns 2.4 degrees.
        node().setEulerAngles({0, e.y + turn * turnSpeed * dt, 0});
    }
    Vec3 v = body_->velocity();
    Vec3 flat = node().forward();
    flat.y = 0;
    // Facing straight up or down leaves no horizontal part, and normalising that would divide by
    // zero.
    if (glm::length(flat) > 1e-5f) flat = glm::normalize(flat);
    Vec3 want = flat * (std::clamp(walk, -1.0f, 1.0f) * walkSpeed);
    // Horizontal speed is replaced, not added to, so letting go stops the character on the next
    // step.
    body_->setVelocity({want.x, v.y, want.z});  // gravity keeps the vertical part
}

RV_REFLECT(OnFootController) {
    c.field("forwardButton", &OnFootController::forwardButton);
    c.field("backButton", &OnFootController::backButton);
    c.field("leftButton", &OnFootController::leftButton);
    c.field("rightButton", &OnFootController::rightButton);
    c.field("walkSpeed", &OnFootController::walkSpeed);
    c.field("turnSpeed", &OnFootController::turnSpeed);
    c.field("mass", &OnFootController::mass);
    c.field("height", &OnFootController::height);
    c.field("radius", &OnFootController::radius);
}

} // namespace rv::game
