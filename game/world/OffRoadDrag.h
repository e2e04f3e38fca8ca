#pragma once
// Grass and verges hold a vehicle back: off the asphalt (and the pavements) the ground's rolling
// resistance grows with the speed, so a truck that leaves the road slows to a crawl instead of
// crossing a lawn at road speed, however long the gas is held.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <vector>

namespace rv::game {

class RoadNetwork;

class RoadGraph;

class OffRoadDrag : public rv::Behaviour {
public:
    std::vector<rv::Ref<rv::SceneNode>> vehicles;  ///< the player's vehicles (the truck, the bonus car)
    float dragPerMps = 0.05f;                      ///< g of resistance per m/s of speed off the road
    float maxDrag = 0.4f;                          ///< at most this many g (the cargo holds at more)
    float margin = 0.6f;                           ///< metres past the road's edge that still count as the road
    float fastKmh = 30;                            ///< off the road faster than this: `offRoadFast`

    bool offRoad = false;      ///< the first vehicle (the one driven) is off the road now
    bool offRoadFast = false;  ///< and faster than `fastKmh`

    /// Whether a point is on the asphalt, a pavement or a junction of the graph.
    static bool onRoad(const RoadGraph& g, const rv::Vec3& p, float margin);

    void fixedUpdate() override;

private:
    rv::Ref<RoadNetwork> network_;
};

}  // namespace rv::game
