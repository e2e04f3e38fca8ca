#pragma once
// The level scripts' calls into the vehicle package: switching a vehicle's controls, stopping a
// body, pointing the chase camera. The vehicle folder registers the default.
#include "engine/core/Engine.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

class VehicleControl {
public:
    virtual ~VehicleControl() = default;
    virtual void setControlEnabled(rv::SceneNode& vehicle, bool enabled) = 0;
    /// The vehicle drives as truck `k` (0 .. 4) of the garage: its mass, engine and brakes.
    virtual void driveAsGarageTruck(rv::SceneNode& vehicle, int k) = 0;
    /// Stops a body's movement (its linear velocity; the spin is left as it is).
    virtual void stopLinearVelocity(rv::SceneNode& body) = 0;
    /// The scene's chase camera follows `target` from now on.
    virtual void cameraSetTarget(rv::SceneNode& target) = 0;
    /// The given chase camera goes to its chase view, snapped behind its target.
    virtual void cameraChaseAndSnap(rv::SceneNode& camera) = 0;
};

/// The current engine's vehicle control.
inline VehicleControl& vehicleControl() { return *rv::engine().service<VehicleControl>(); }

} // namespace rv::game
