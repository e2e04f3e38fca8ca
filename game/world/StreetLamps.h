#pragma once
// Street lamps along the roads of the town, the villages and the port: posts with arms (one
// mesh), their heads (one mesh, which glows when lit) and a light at each head, dark until
// lit() switches them on for the evening and the night.
#include "engine/core/SceneNode.h"
#include "game/world/RoadGraph.h"

namespace rv::game {

/// Places the lamps under `parent` (as "StreetLamps"); returns that node, or nullptr when no
/// road of the graph has lamps.
SceneNode* placeStreetLamps(SceneNode& parent, const RoadGraph& graph);
/// Switches the lamps under `lamps` (placeStreetLamps' node) on or off.
void lightStreetLamps(SceneNode& lamps, bool on);

}  // namespace rv::game
