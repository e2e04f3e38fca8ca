#pragma once
// A truck standing still in a parking bay stays there: once it has stood still there for a moment
// with no pedal asking it to move, it is held fast (as a wheel chock would) until the player
// drives off, so a bay on a slope or at the top of an embankment never lets it roll away.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

class RoadNetwork;

class VehicleController;

class BayHold : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> vehicle;  ///< the player's truck
    rv::Ref<rv::SceneNode> parking;  ///< the level's parking place (a bay of its own, shown or not)
    float parkingRadius = 10;        ///< metres round the parking place that count as its bay
    float bayMargin = 5;             ///< metres beyond a bay's sides and end that still count
    float stillSpeed = 1.5f;         ///< m/s under which the truck stands (or creeps) still
    float settleSeconds = 0.5f;      ///< standing still this long before it is held
    float reverseAfter = 0.7f;       ///< the brake held this long asks to back up

    bool held = false;  ///< the truck is held now
    float drift = 0;    ///< metres it has moved since it was held (stays 0)

    /// Whether a point lies in a bay of the area's roads or at the parking place.
    bool inBay(const rv::Vec3& p) const;

    void fixedUpdate() override;
    void onDisable() override;

private:
    void release();
    mutable rv::Ref<RoadNetwork> network_;  // found on first use
    float still_ = 0;
    float braking_ = 0;
    rv::Vec3 heldAt_{0};
};

}  // namespace rv::game
