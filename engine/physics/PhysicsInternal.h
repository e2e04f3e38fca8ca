#pragma once
// Bullet-side state of the physics world. Only the engine/physics sources include this.
#include "engine/core/Object.h"
#include "engine/core/SceneNode.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace rv {

class Collider;
class Rigidbody;
class RaycastVehicle;

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// One object in the Bullet world: a static collider, a trigger, or a body with its compound.
struct PhysicsBodySlot {
    std::uint64_t id = 0;           // stable order for pairs: deterministic, never a pointer
    Collider* collider = nullptr;   // a collider with its own object
    Rigidbody* body = nullptr;      // a body
    Rigidbody* ownerBody = nullptr; // the body this object belongs to (itself, or a trigger's)
    SceneNode* node = nullptr;      // the node whose pose it follows
    Ref<SceneNode> nodeRef;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> ownedShapes;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<Collider*> children;  // a body's compound children, in child order
    btTransform localOffset = btTransform::getIdentity();  // collider centre relative to its node
    bool trigger = false;
    bool dynamic = false;
    bool isStatic = false;
    bool dirty = true;
    bool drawnBetween = false;      // the node shows an interpolated pose
    int layer = 0;
    std::uint64_t syncedVersion = ~std::uint64_t(0);
    btTransform prev = btTransform::getIdentity();
    btTransform cur = btTransform::getIdentity();
    // The node pose this world last wrote (a dynamic body), to tell what a script changed since.
    bool hasWritten = false;
    Vec3 writtenLocalPos{0.0f};
    Quat writtenLocalRot{1, 0, 0, 0};
    std::uint64_t writtenParentVersion = 0;
};

} // namespace rv
