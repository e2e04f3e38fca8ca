#pragma once
// The vehicle package's shared settings: one per engine (in its slot), reached from anywhere.
namespace rv::game {

class VehicleControlSettings {
public:
    /// The settings of the current engine (start-of-run values on a fresh engine).
    static VehicleControlSettings& get();

    bool mobileControls = true;   ///< the on-screen panel (which also follows keys and a pad) drives
    bool tiltSteering = false;    ///< steer by the device's sideways tilt
    bool wheelSteering = false;   ///< steer by the on-screen wheel; both false: arrow buttons
    bool automaticReverse = true; ///< automatic gearbox; false: semi-automatic, reverse by the gear control
    float tiltSensitivity = 1.5f; ///< steer per g of sideways tilt
};

} // namespace rv::game
