#pragma once
// Drives a vehicle or walks the character to a list of places the way a player would: it only
// works the controls (the driving panel's pedals and steering, the on-foot buttons, or a
// vehicle's input channels when no panel drives it). Nothing is placed or pushed directly, so
// what happens on the way is the physics' doing. Used by the harness and by tests.
#include "engine/base/Math.h"
#include "engine/core/Behaviour.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv::game {

class VehicleController;
class OnFootController;
class MobileButtons;

class Autopilot : public Behaviour {
public:
    std::vector<Vec3> waypoints;  ///< visited in order (heights are ignored)
    float speedKmh = 30;          ///< cruising speed of a vehicle (on foot: always a full walk)
    float reachRadius = 4;        ///< metres: a place this close counts as reached
    bool stopAtEnd = true;        ///< brake to a stop at the last place (else keep going as it was)
    int currentWaypoint = 0;
    bool arrived = false;
    float seconds = 0;            ///< game time engaged until arrival
    int steps = 0;                ///< physics steps engaged until arrival
    bool followGuidance = false;  ///< keeps to the guidance route (re-planned as it goes) to the last goal
    int carsMet = 0;              ///< moving traffic cars that came within 25 m on the way
    float trafficGap = -1;        ///< metres to the traffic ahead it keeps its distance from (-1: none)
    int reverseFrom = -1;         ///< first place driven to backwards (a dock backed into), -1: none

    /// "vehicle" or "onFoot" (what the node carries), "" when it carries neither.
    std::string mode() const;
    /// Whether a vehicle is driven through the driving panel ("panel") or its channels ("channels").
    std::string via() const;
    /// Horizontal metres to the current place (0 once arrived).
    float distanceLeft() const;
    /// Lets go of every control it holds.
    void release();
    /// Starts over along new places.
    void engage(std::vector<Vec3> places);
    /// Starts over along the guidance route, through every goal to the end.
    void engageGuidance();

    void awake() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;

private:
    struct Controls {
        float gas = 0, brake = 0, steer = 0, handbrake = 0;
    };
    /// The place it steers for; `within`: metres at most ahead along the route.
    Vec3 target(float within = 1e9f) const;
    void replan();
    void countTraffic();
    bool advance();
    Controls drive();
    Controls reverse();
    bool reversing() const;
    void applyVehicle(const Controls& c);
    void applyOnFoot();
    MobileButtons* panel() const;

    VehicleController* vehicle_ = nullptr;
    OnFootController* walker_ = nullptr;
    bool holding_ = false;
    bool atEnd_ = false;   // the last place was reached (a vehicle may still be stopping)
    bool tilted_ = false;  // the device's tilt is ours to put back
    float replanIn_ = 0;   // seconds to the next look at the guidance route
    std::vector<std::uint64_t> met_;  // traffic cars already counted in carsMet
};

} // namespace rv::game
