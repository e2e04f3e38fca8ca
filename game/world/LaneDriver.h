#pragma once
// Drives a traffic car along the lanes of the area's road graph: it follows its lane, picks a
// way on at each junction, slows for bends, and keeps its distance from what is ahead (the
// vehicles in a cone along its lane and on its way, and a sweep of its front for anything else
// that moves: a person on foot, a fallen crate), braking to a stop for the player's vehicle,
// for other cars and for the player on foot. It never pushes through: what is in the way holds
// it up. The car carries the tag "TrafficCar", so touching the player's vehicle
// is the crash of a collision with traffic.
#include "engine/core/Behaviour.h"
#include "game/world/RoadGraph.h"

#include <cstdint>

namespace rv::game {

class VehicleController;

class LaneDriver : public Behaviour {
public:
    static const int kLiveKind;
    int liveKind() const override { return kLiveKind; }

    float speedScale = 1;   ///< share of each road's speed this driver keeps to
    float stopGap = 4;      ///< metres left to what is ahead when stopped
    int seed = 1;           ///< its choices at junctions
    float obstacleDistance = -1;  ///< metres to what holds it up, -1 when the road is clear
    bool waiting = false;   ///< held up by something ahead

    /// Puts the car on a lane, s metres along it (it drives from there at the next step).
    void place(const RoadGraph& graph, const LaneRef& lane, float s);
    const LaneRef& lane() const { return lane_; }
    float along() const { return s_; }
    /// What it is waiting for (a vehicle), or nullptr.
    const VehicleController* blockedBy() const { return blockedBy_; }
    /// The zone of the road graph (a junction or a tight bend) it is crossing or about to cross
    /// (one car at a time), -1 for none.
    int holding() const { return holding_; }

    void awake() override;
    void fixedUpdate() override;

private:
    LaneRef pickNext(const LaneRef& from);
    float zoneGap(float speed);
    Vec3 pointAhead(float metres) const;

    const RoadGraph* graph_ = nullptr;
    VehicleController* vehicle_ = nullptr;
    const VehicleController* blockedBy_ = nullptr;
    LaneRef lane_, next_;
    float s_ = 0;
    std::uint32_t rng_ = 1;
    float heldFor_ = 0;   // seconds held up by the player's vehicle standing across its way
    float patience_ = 0;  // seconds left of going on past it (it waits for this car)
    int holding_ = -1;
};

} // namespace rv::game
