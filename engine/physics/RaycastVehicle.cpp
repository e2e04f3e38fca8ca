/*
 * Keeps a vehicle's wheel settings, inputs and last states in parallel arrays indexed by wheel.
 * Input setters only store numbers for the world to read, while replacing the wheels also notifies
 * it. The world pointer is set on enable and cleared on disable.
 */
#include "engine/physics/RaycastVehicle.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsWorld.h"

namespace rv {

// Sizes all the per-wheel arrays together so one index fits them all; earlier inputs and states
// are reset, even for an unchanged wheel count.
void RaycastVehicle::setWheels(std::vector<WheelSettings> wheels) {
    wheels_ = std::move(wheels);
    engine_.assign(wheels_.size(), 0.0f);
    brake_.assign(wheels_.size(), 0.0f);
    steer_.assign(wheels_.size(), 0.0f);
    states_.assign(wheels_.size(), WheelState{});
    if (world_) world_->vehicleChanged(*this);
}

void RaycastVehicle::setEngineForce(std::size_t w, float n) {
    if (w < engine_.size()) engine_[w] = n;
}
// Negative forces are stored as 0: -50 means no braking.
void RaycastVehicle::setBrakeForce(std::size_t w, float n) {
    if (w < brake_.size()) brake_[w] = n < 0 ? 0 : n;
}
void RaycastVehicle::setSteering(std::size_t w, float r) {
    if (w < steer_.size()) steer_[w] = r;
}
float RaycastVehicle::engineForce(std::size_t w) const { return w < engine_.size() ? engine_[w] : 0.0f; }
float RaycastVehicle::brakeForce(std::size_t w) const { return w < brake_.size() ? brake_[w] : 0.0f; }
float RaycastVehicle::steering(std::size_t w) const { return w < steer_.size() ? steer_[w] : 0.0f; }

int RaycastVehicle::groundedWheelCount() const {
    int n = 0;
    for (auto& s : states_) n += s.grounded ? 1 : 0;
    return n;
}

void RaycastVehicle::onEnable() {
    if (!Engine::hasCurrent()) return;
    world_ = engine().system<PhysicsWorld>();
    if (world_) world_->addVehicle(*this);
}

void RaycastVehicle::onDisable() {
    if (world_) world_->removeVehicle(*this);
    world_ = nullptr;
}

RV_REFLECT(RaycastVehicle) {}

} // namespace rv
