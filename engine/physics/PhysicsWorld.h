#pragma once
// The physics system: a Bullet world stepped at the engine's fixed step.
//
// Each fixed step, in this order:
//   1. the world is brought in line with the scene: shapes of added, removed or changed
//      colliders and bodies are rebuilt; a body or collider whose node a script moved is
//      placed at the node
//   2. the vehicles' inputs are applied and Bullet steps once by the fixed delta
//   3. the poses of moving bodies are written to their nodes
//   4. contacts are compared with the previous step's and dispatched: trigger enter and
//      collision enter once when a pair starts touching, trigger exit once when it separates
// A collider or body that leaves the world (disabled, its node deactivated or destroyed) ends
// its contacts at once: the other side of each trigger pair gets trigger exit.
// Before update, bodies that interpolate are drawn between their last two step poses; before the
// first step of the next frame they are put back at their last step pose, so the scripts' fixed
// updates see the simulation's own state, whatever the frame lengths (a window's or the harness's).
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsTypes.h"

#include <functional>
#include <memory>
#include <optional>

namespace rv {

class Collider;
class Rigidbody;
class RaycastVehicle;

class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    const char* name() const override { return "physics"; }
    void beforeFixedSteps() override;
    void fixedStep(float dt) override;
    void beforeUpdate() override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    /// Whether colliders of layers a and b touch at all (all pairs do by default).
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    /// The closest solid collider along the ray (direction need not be normalised).
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers, const Rigidbody* ignore = nullptr,
                                      bool hitTriggers = false);
    /// The closest moving body (dynamic, not kinematic, never a trigger) that a box of half size
    /// `halfExtents`, turned by `rotation`, meets when swept from `center` along `direction` for
    /// `maxDistance` metres: what a ray along the middle would miss beside it. Bodies whose node
    /// `skip` returns true for are passed through.
    std::optional<RaycastHit> sweepBoxForBodies(Vec3 center, Vec3 halfExtents, Quat rotation, Vec3 direction,
                                                float maxDistance, std::uint32_t layerMask = kAllLayers,
                                                const Rigidbody* ignore = nullptr,
                                                const std::function<bool(const SceneNode&)>& skip = {});
    /// Whether a solid collider (static or a body's, never a trigger) overlaps an upright
    /// capsule whose lowest point is `base`; `height` is the whole length, at least 2 × radius.
    bool overlapsCapsule(Vec3 base, float radius, float height, std::uint32_t layerMask = kAllLayers,
                         const Rigidbody* ignore = nullptr);

    /// Applies pending scene changes to the Bullet world now (each step does this first).
    void sync();
    /// Objects in the Bullet world, and pairs touching now (for tests and benchmarks).
    std::size_t objectCount() const;
    std::size_t touchingPairCount() const;

    // Called by the components.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void bodyChanged(Rigidbody& b);
    void addVehicle(RaycastVehicle& v);
    void removeVehicle(RaycastVehicle& v);
    void vehicleChanged(RaycastVehicle& v);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace rv
