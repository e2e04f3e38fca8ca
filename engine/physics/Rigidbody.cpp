/*
 * Keeps a body's settings in fields and passes them, with velocities and forces, to the Bullet
 * body reached through slot_. Mass, kinematic, gravity and layer changes go to the world through
 * changed(), while damping and the angular factor are set on the Bullet body directly. The code
 * here never sets slot_ and tests it for null before each use; velocities and forces given while
 * it is null are dropped, not stored. Without a world from onEnable(), changed() does nothing.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>

namespace rv {

void Rigidbody::changed() {
    if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setMass(float kg) {
    // Bullet takes a mass of 0 as a static body, so zero and negative input becomes 0.0001 kg.
    mass_ = std::max(1e-4f, kg);
    changed();
}
void Rigidbody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    changed();
}
void Rigidbody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    changed();
}
void Rigidbody::setDrag(float d) {
    drag_ = std::clamp(d, 0.0f, 1.0f);
    // Bullet sets both dampings in one call, so the stored angular one is passed along unchanged.
    if (slot_) slot_->rb->setDamping(drag_, angularDrag_);
}
void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = std::clamp(d, 0.0f, 1.0f);
    if (slot_) slot_->rb->setDamping(drag_, angularDrag_);
}
void Rigidbody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (slot_ && slot_->dynamic) slot_->rb->setAngularFactor(on ? 0.0f : 1.0f);
}
void Rigidbody::setInterpolationMode(int mode) {
    interpolation_ = mode == 1 ? Interpolation::Interpolate : Interpolation::None;
}
void Rigidbody::setLayer(int layer) {
    layer_ = std::clamp(layer, 0, kLayerCount - 1);
    changed();
}

bool Rigidbody::stepPose(Vec3& position, Quat& rotation) const {
    if (!slot_ || !slot_->rb || !slot_->rb->isInWorld()) return false;
    const btTransform& t = slot_->rb->getWorldTransform();
    position = fromBt(t.getOrigin());
    rotation = fromBt(t.getRotation());
    return true;
}

Vec3 Rigidbody::velocity() const { return slot_ ? fromBt(slot_->rb->getLinearVelocity()) : Vec3(0.0f); }
void Rigidbody::setVelocity(Vec3 v) {
    if (!slot_ || !slot_->dynamic) return;
    slot_->rb->setLinearVelocity(toBt(v));
    // Bullet does not move a sleeping body, so a new velocity would have no effect until something
    // woke it.
    slot_->rb->activate(true);
}
Vec3 Rigidbody::angularVelocity() const { return slot_ ? fromBt(slot_->rb->getAngularVelocity()) : Vec3(0.0f); }
void Rigidbody::setAngularVelocity(Vec3 w) {
    if (!slot_ || !slot_->dynamic) return;
    slot_->rb->setAngularVelocity(toBt(w));
    slot_->rb->activate(true);
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    if (!slot_ || !slot_->dynamic) return;
    btRigidBody& rb = *slot_->rb;
    switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(toBt(f)); break;
    // Bullet divides a force by the mass, so it is multiplied in first: 3 m/s² on 2 kg is applied
    // as 6 N and gives 3 m/s² again.
    case ForceMode::Acceleration: rb.applyCentralForce(toBt(f * mass_)); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + toBt(f)); break;
    }
    rb.activate(true);
}

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 worldPoint) {
    if (!slot_ || !slot_->dynamic) return;
    btRigidBody& rb = *slot_->rb;
    // Bullet wants the point as an offset from the centre of mass: with the centre at x = 1.5, a
    // world point at x = 2 gives a lever of 0.5.
    rb.applyForce(toBt(f), toBt(worldPoint) - rb.getCenterOfMassPosition());
    rb.activate(true);
}

void Rigidbody::addTorque(Vec3 t) {
    if (!slot_ || !slot_->dynamic) return;
    slot_->rb->applyTorque(toBt(t));
    slot_->rb->activate(true);
}

bool Rigidbody::isSleeping() const { return slot_ && slot_->dynamic && !slot_->rb->isActive(); }
void Rigidbody::wakeUp() {
    if (slot_) slot_->rb->activate(true);
}

void Rigidbody::onEnable() {
    if (!Engine::hasCurrent()) return;
    world_ = engine().system<PhysicsWorld>();
    if (world_) world_->addBody(*this);
}

void Rigidbody::onDisable() {
    // The world is told before the pointer to it is cleared.
    if (world_) world_->removeBody(*this);
    world_ = nullptr;
}

RV_REFLECT(Rigidbody) {
    c.property("mass", &Rigidbody::mass, &Rigidbody::setMass);
    c.property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::setKinematic);
    c.property("useGravity", &Rigidbody::useGravity, &Rigidbody::setUseGravity);
    c.property("drag", &Rigidbody::drag, &Rigidbody::setDrag);
    c.property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::setAngularDrag);
    c.property("freezeRotation", &Rigidbody::freezeRotation, &Rigidbody::setFreezeRotation);
    c.property("interpolation", &Rigidbody::interpolationMode, &Rigidbody::setInterpolationMode);
    c.property("layer", &Rigidbody::layer, &Rigidbody::setLayer);
    c.property("velocity", &Rigidbody::velocity, &Rigidbody::setVelocity);
    c.property("angularVelocity", &Rigidbody::angularVelocity, &Rigidbody::setAngularVelocity);
    c.op("WakeUp", &Rigidbody::wakeUp);
}

} // namespace rv
