#pragma once
// Parking sensors at the back of a vehicle: while it is in reverse, the metres from its rear to
// the nearest obstacle behind (a wall, a dock's kerb, a parked car). The reversing beeps follow
// it, quicker the nearer the obstacle (VehicleSounds reads `beepSeconds`).
#include "engine/core/Behaviour.h"

namespace rv::game {

class VehicleController;

class ReversingSensor : public Behaviour {
public:
    float range = 8;                ///< metres behind the rear that are watched
    float slowBeepSeconds = 0.9f;   ///< between beeps with nothing in range
    float fastBeepSeconds = 0.12f;  ///< between beeps right at an obstacle
    float nearest = -1;  ///< metres from the rear to the nearest obstacle (-1: none in range or not reversing)

    /// Seconds between reversing beeps for `metres` to the nearest obstacle (-1: none).
    float beepSeconds() const;

    void awake() override;
    void fixedUpdate() override;

private:
    Ref<VehicleController> vehicle_;
};

}  // namespace rv::game
