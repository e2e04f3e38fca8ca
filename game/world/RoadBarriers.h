#pragma once
// Guardrails where leaving the road would end badly: across the far side of every T-junction
// (where a road ends at another) and round the outside of every sharp corner, across every dead
// end (a bay's end included) and along the sides of the crash zones (water, a drop) that a road
// passes. Each is a solid rail on posts,
// red and white so it is seen from the road.
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "game/world/RoadGraph.h"

namespace rv::game {

/// How far from a road a crash zone's side gets a rail (metres).
inline constexpr float kCrashRailReach = 150;

/// Builds the rails under `root` (one child "Barriers"), from the graph and the scene's crash
/// zones (trigger boxes tagged "Crash"). Returns how many rails it placed.
int buildRoadBarriers(SceneNode& root, const RoadGraph& g, const Scene& scene);

}  // namespace rv::game
