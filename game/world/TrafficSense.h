#pragma once
// What a driver sees ahead of it: the gap to the nearest vehicle in a cone along its heading
// (traffic cars and the player's vehicles, read from their controllers, so a car crossing a
// junction in front counts before any ray would touch it), and a ray for anything else solid
// that moves. Shared by the traffic drivers and the autopilot.
#include "engine/core/Math.h"

#include <utility>
#include <vector>

namespace rv {
class SceneNode;
}

namespace rv::game {

class VehicleController;

struct Sighting {
    float gap = -1;                         ///< metres of free road ahead, -1 when clear
    const VehicleController* what = nullptr;  ///< the vehicle seen, when it was one
    bool movingTraffic = false;             ///< it is a traffic car under way
};

/// The nearest vehicle ahead of `self` within `reach` metres, in a lane-wide cone that widens
/// a little with distance. `heading` is the way it is going (its forward when zero); vehicles
/// that `ignore` returns true for are left out.
template <class Ignore>
Sighting lookAhead(const SceneNode& self, const VehicleController* own, Vec3 heading, float reach, Ignore ignore);

/// The nearest vehicle standing on or crossing the way ahead: `ahead` holds points of the way
/// with the metres along it to each; a vehicle within a lane's half width of one counts (a car
/// coming round a corner or out of a side road, before it is in front of `self`).
template <class Ignore>
Sighting onTheWay(const SceneNode& self, const VehicleController* own, const std::vector<std::pair<Vec3, float>>& ahead,
                  Ignore ignore);

/// Half the length of a vehicle's body (metres), from its tuning.
float halfLength(const VehicleController& v);

} // namespace rv::game

#include "game/world/TrafficSense.inl"
