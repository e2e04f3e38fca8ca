#pragma once
// The traffic of a map area: moving cars put on the lanes of the road graph (each driven by a
// LaneDriver), and cars parked on the verges. How many of each is the area's density, set on
// the scene object. The cars are made from the scene's templates when the level starts, away
// from the player's start and from the places the level's markers keep clear.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <string>

namespace rv::game {

class RoadTraffic : public Behaviour {
public:
    int cars = 12;          ///< moving cars
    int parked = 10;        ///< cars parked on the verges
    int seed = 7;
    float speedScale = 1;   ///< share of each road's speed the cars keep to
    std::string movingTemplate = "MovingTrafficCar";
    std::string parkedTemplate = "ParkedTrafficCar";
    Ref<SceneNode> player;      ///< no car starts within `startClearance` of it
    Ref<SceneNode> keepClear;   ///< no parked car near any of this node's children (the markers)
    float startClearance = 70;
    /// Metres a parked car keeps from the road's ends (its junctions): a long truck coming out
    /// of a turn is still straightening up there.
    float parkedJunctionClearance = 20;

    void start() override;

    /// Traffic cars in the scene (moving and parked) and how many of them are under way.
    static int carCount();
    static int movingCount();
};

} // namespace rv::game
