/*
 * Stores the settings common to the collision shapes and ties a collider to the physics world
 * between onEnable and onDisable. The setters go through markDirty, so the shape is rebuilt later,
 * not at once.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace rv {

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    markDirty();
}

void Collider::setCenter(Vec3 c) {
    center_ = c;
    markDirty();
}

void Collider::setLayer(int layer) {
    layer_ = std::clamp(layer, 0, kLayerCount - 1);
    markDirty();
}

void Collider::setFriction(float f) {
    friction_ = std::max(0.0f, f);
    markDirty();
}

void Collider::markDirty() {
    // Without a world the setters only store values; enabling later adds the collider with
    // whatever they are by then.
    if (world_) world_->colliderChanged(*this);
}

void Collider::onEnable() {
    if (!Engine::hasCurrent()) return;
    world_ = engine().system<PhysicsWorld>();
    if (world_) world_->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
    world_ = nullptr;
}

RV_REFLECT(Collider) {
    c.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger);
    c.property("center", &Collider::center, &Collider::setCenter);
    c.property("layer", &Collider::layer, &Collider::setLayer);
    c.property("friction", &Collider::friction, &Collider::setFriction);
}

} // namespace rv
