#pragma once
// The roads of a map area, built at load from its road graph (see RoadGraph): the asphalt with
// its lane markings, kerbs and pavements or verges and embankments (the driving collider is the
// asphalt and verges, so slopes are driven as they are drawn), and the scenery placed along
// the edges by their style: houses, fences, trees, container stacks, hills and rocks. Other
// scripts (traffic, guidance, the autopilot) reach the graph through RoadNetwork::find().
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "game/world/RoadGraph.h"

#include <optional>
#include <vector>
#include <string>

namespace rv::game {

class RoadNetwork : public Behaviour {
public:
    std::string graph;             ///< file under the asset folder ("roads/area1.json")
    Ref<SceneNode> treeRegion;     ///< a billboard region the generated trees go under (optional)
    bool scenery = true;           ///< place houses, trees and the rest along the roads
    std::vector<Ref<SceneNode>> keepClear;  ///< no scenery near these nodes or their children (markers, zones)
    int seed = 1;                  ///< varies the scenery's placement

    void awake() override;
    void start() override;

    /// The graph, when it loaded.
    const RoadGraph* roads() const { return graph_ ? &*graph_ : nullptr; }
    /// Why the graph did not load ("" when it did).
    const std::string& error() const { return error_; }
    /// The live network of the current engine's scenes (the first found), or nullptr.
    static RoadNetwork* find();

    /// Street lamps on or off, and the lit windows' glow (0: dark).
    void setEvening(bool lampsOn, float windowGlow);
    /// How much the roads mirror the sky (0 dry; rain makes them glossy).
    void setWet(float gloss);

private:
    void buildRoads();
    void buildScenery();

    std::optional<RoadGraph> graph_;
    Ref<SceneNode> roads_, scenery_, lamps_;
    std::string error_;
};

} // namespace rv::game
