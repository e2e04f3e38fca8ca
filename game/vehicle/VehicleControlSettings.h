#pragma once
// The vehicle package's shared settings: one per run, reached from anywhere.
namespace rv::game {

class VehicleControlSettings {
public:
    /// The one settings object of the run.
    static VehicleControlSettings& get();
    /// Back to the start-of-run values (for tests and a fresh harness run).
    static void reset();

    bool mobileControls = true;   ///< the on-screen panel (which also follows keys and a pad) drives
    bool tiltSteering = false;    ///< steer by the device's sideways tilt
    bool wheelSteering = false;   ///< steer by the on-screen wheel; both false: arrow buttons
    bool automaticReverse = true; ///< automatic gearbox; false: semi-automatic, reverse by the gear control
    float tiltSensitivity = 1.5f; ///< steer per g of sideways tilt
};

} // namespace rv::game
