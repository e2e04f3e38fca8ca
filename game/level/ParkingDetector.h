#pragma once
// On each car of the transport level: its spot on the trailer, and a crash when it hits cargo.
#include "engine/core/Behaviour.h"

namespace rv::game {

class ParkingManager;

class ParkingDetector : public rv::Behaviour {
public:
    rv::Ref<ParkingManager> parkingManager;

    void onTriggerEnter(rv::SceneNode& other) override;
    void onCollisionEnter(rv::SceneNode& other) override;
};

} // namespace rv::game
