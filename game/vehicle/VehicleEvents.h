#pragma once
// What the vehicle package announces to the scripts that follow it (the driving panel, the view
// models, the chassis camera). They subscribe, so the package calls none of them. One per engine.
#include "engine/core/Signal.h"

namespace rv::game {

class ChaseCamera;
class VehicleController;

struct VehicleEvents {
    /// A player-driven vehicle was switched on while the on-screen panel drives.
    rv::Signal<VehicleController&> playerVehicleEnabled;
    /// NextView moved the chase camera to `viewMode` (a ChaseCamera::ViewMode).
    rv::Signal<ChaseCamera&, int> viewStepped;
};

/// The current engine's vehicle events.
VehicleEvents& vehicleEvents();

} // namespace rv::game
