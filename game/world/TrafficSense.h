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
class LaneDriver;
class RoadGraph;

/// Metres between the centre lines of two vehicles side by side that still pass: another car,
/// and the player's vehicle (given a wider berth).
constexpr float kCarBerth = 2.3f;
constexpr float kPlayerBerth = 3.3f;
/// The least a car keeps when it squeezes past the player's vehicle standing across its way:
/// half a truck's width and half a car's, and half a metre between them.
constexpr float kPlayerSqueezeBerth = 2.7f;

struct Sighting {
    float gap = -1;                         ///< metres of free road ahead, -1 when clear
    const VehicleController* what = nullptr;  ///< the vehicle seen, when it was one
    bool movingTraffic = false;             ///< it is a traffic car under way
};

/// The nearest vehicle going the same way ahead of `self` within `reach` metres, in a lane-wide
/// cone that widens a little with distance (what comes the other way or across is for onTheWay). `heading` is the way it is going (its forward when zero); vehicles
/// that `ignore` returns true for are left out.
template <class Ignore>
Sighting lookAhead(const SceneNode& self, const VehicleController* own, Vec3 heading, float reach, Ignore ignore);

/// The nearest vehicle standing on or crossing the way ahead: `ahead` holds points of the way
/// with the metres along it to each; a vehicle within a lane's half width of one counts (a car
/// coming round a corner or out of a side road, before it is in front of `self`); the player's
/// vehicle within `playerBerth`.
template <class Ignore>
Sighting onTheWay(const SceneNode& self, const VehicleController* own, const std::vector<std::pair<Vec3, float>>& ahead,
                  Ignore ignore, float playerBerth = kPlayerBerth);

/// The nearest vehicle of any heading whose body lies across the straight ahead of `self`
/// within `reach` metres: the sweep of its own body (its width and the other's, with a little
/// room), for a vehicle that has swung off its way (out of a tight turn) into another lane.
Sighting inTheSweep(const SceneNode& self, const VehicleController& own, float reach);

/// Half the length of a vehicle's body (metres), from its tuning.
float halfLength(const VehicleController& v);

/// The vehicles under way in the loaded scenes (active and enabled), from the engine's live
/// list: every driver looks round each step, and walking the scene for them cost more than the
/// rest of a level frame.
std::vector<VehicleController*> liveVehicles();

// Junctions and tight bends (the zones of the road graph) are crossed one traffic car at a time:
// a car takes the next zone on its way as it comes up to it and gives it back once clear of it,
// and none takes one that the player's vehicle is in or coming up to. Cars that cannot go on
// stop short of the zone, so cars turning across each other (or a truck sweeping the other lane
// of a hairpin) never meet inside it; the autopilot waits outside a zone that a car holds.

/// The traffic car holding `zone` (other than `except`), or nullptr.
const LaneDriver* zoneHolder(int zone, const LaneDriver* except = nullptr);
/// Whether a player's vehicle is inside the zone, or facing it and near enough to be on its way
/// in (nearer the faster it goes; standing at its edge counts).
bool playerClaimsZone(const RoadGraph& graph, int zone);
/// Metres from the player's vehicle `self`'s nose to the edge of a zone that a traffic car
/// holds, following `ahead` (points of its way with metres along it); -1 when there is none or
/// `self`'s middle is already inside it.
float heldZoneAhead(const RoadGraph& graph, const SceneNode& self, const VehicleController& own,
                    const std::vector<std::pair<Vec3, float>>& ahead);

} // namespace rv::game

#include "game/world/TrafficSense.inl"
