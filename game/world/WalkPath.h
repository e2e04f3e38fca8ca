#pragma once
// A way on foot between two places over what the physics world holds: round the solids (a
// parked truck of any size, walls, houses, a fallen crate), up no step higher than the walker
// takes and no slope steeper than it walks. A grid search over the ground, then the path pulled
// straight wherever the way between two of its points is clear, so it has a corner only where
// something stands.
#include "engine/base/Math.h"
#include "engine/physics/PhysicsTypes.h"

#include <cstdint>
#include <vector>

namespace rv {
class PhysicsWorld;
class Rigidbody;
} // namespace rv

namespace rv::game {

struct Walker {
    float radius = 0.3f;      ///< the body's
    float height = 1.8f;      ///< feet to head
    float stepUp = 0.2f;      ///< the highest step it walks up (and the rise of its steepest slope per 0.25 m)
    float stepDown = 0.6f;    ///< the deepest it steps down
    float clearance = 0.3f;   ///< kept from solids beside the body where there is room
    const Rigidbody* self = nullptr;        ///< its own body, never in the way
    std::uint32_t layers = kAllLayers;      ///< layers whose solids stop it
};

struct WalkWay {
    std::vector<Vec3> points;  ///< from the start to the goal, the start first
    bool found = false;        ///< false: no way was found; the points run straight to the goal
};

/// The way from `from` to within `reach` metres of `to` (flat distance; heights follow the
/// ground). Searches at most `range` metres round the two places.
WalkWay findWalk(PhysicsWorld& world, Vec3 from, Vec3 to, const Walker& walker, float reach = 0.75f, float range = 15);

} // namespace rv::game
