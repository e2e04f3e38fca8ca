#pragma once
// Small value types shared by the physics components and the world.
#include "engine/base/Math.h"

#include <cstdint>
#include <vector>

namespace rv {

class SceneNode;
class Collider;
class Rigidbody;

/// How the drawn pose of a body moves between physics steps.
enum class Interpolation { None = 0, Interpolate = 1 };

/// The engine calls a contact raises on the behaviours of both nodes.
enum class ContactKind { TriggerEnter, TriggerExit, CollisionEnter };

/// Number of collision layers; a layer is 0..kLayerCount-1.
inline constexpr int kLayerCount = 32;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

/// What a ray hit.
struct RaycastHit {
    SceneNode* node = nullptr;       ///< the node carrying the hit collider (or the body's node)
    Collider* collider = nullptr;    ///< nullptr when the collider could not be told
    Rigidbody* body = nullptr;       ///< the hit body, nullptr for a static collider
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;              ///< metres from the ray's origin
};

/// A collider's geometry in its node's space, with the node's scale already applied.
struct ShapeDesc {
    enum class Kind { None, Box, Sphere, Capsule, Convex, Mesh };
    Kind kind = Kind::None;
    Vec3 halfExtents{0.5f};          ///< Box
    float radius = 0.5f;             ///< Sphere, Capsule
    float height = 2.0f;             ///< Capsule: full height including both caps
    int axis = 1;                    ///< Capsule: 0 x, 1 y, 2 z
    std::vector<Vec3> points;        ///< Convex, Mesh vertices
    std::vector<std::uint32_t> indices;  ///< Mesh: three per triangle
};

} // namespace rv
