#pragma once
// Drives a traffic vehicle round a loop of waypoints at its own speed, slowing and stopping
// for whatever solid thing is ahead of it. The vehicle carries the tag "TrafficCar".
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <vector>

namespace rv::game {

class VehicleController;

class TrafficFollower : public Behaviour {
public:
    std::vector<Ref<SceneNode>> waypoints;  ///< driven in order, then from the first again
    float speedKmh = 50;       ///< cruising speed
    float reachRadius = 6;     ///< metres: a waypoint this close counts as reached
    float lookAhead = 12;      ///< metres scanned ahead at a standstill (more with speed)
    float stopGap = 3;         ///< metres left to what is ahead when stopped
    int currentWaypoint = 0;
    float obstacleDistance = -1;  ///< metres to what is ahead, -1 when the road is clear

    void awake() override;
    void fixedUpdate() override;

private:
    VehicleController* vehicle_ = nullptr;
};

} // namespace rv::game
