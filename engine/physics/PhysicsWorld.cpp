/*
 * Runs the rigid-body simulation over Bullet and keeps it matched to the scene nodes in both
 * directions. Components register here and set dirty flags; the Bullet objects are built or
 * rebuilt later by syncFromScene, which a step runs first and the queries run when something has
 * changed. A step then advances Bullet once, writes the new poses to the nodes, compares the
 * contacts with the pairs known so far and delivers the resulting events last. Between steps,
 * interpolated bodies show blended poses, which restoreStepPoses undoes. The slots own the Bullet
 * objects, while components hold plain pointers to them.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/RaycastVehicle.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>

namespace rv {
namespace {

/// Whether a query (a ray, an overlap) looks at the object behind `proxy`.
bool queried(const btBroadphaseProxy* proxy, std::uint32_t mask, const Rigidbody* ignore, bool triggers) {
    // The proxy leads to the collision object, and its user pointer to the slot set at creation.
    // An object without a slot is not reported, so callers use a hit's slot without a null check.
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* s = static_cast<const PhysicsBodySlot*>(o->getUserPointer());
    if (!s) return false;
    if (s->trigger && !triggers) return false;
    if (ignore && s->ownerBody == ignore) return false;
    // Bit n of the mask stands for layer n: mask 5 (binary 101) lets layers 0 and 2 through and
    // stops layer 1.
    return (mask >> s->layer) & 1u;
}

// A contact point at or inside this distance starts a contact; the pair then lasts until
// Bullet drops its last point (beyond its breaking threshold), so resting contacts that
// jitter around zero do not start again.
constexpr float kTouchDistance = 1e-3f;
// Static boxes with a half extent beyond this (metres) are built from triangles.
constexpr float kLargeBox = 20.0f;

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

/// Who hears a contact on one side, and who that side is to the other.
struct Side {
    Ref<SceneNode> shapeNode;  // the node carrying the touching collider
    Ref<SceneNode> bodyNode;   // the node of its body, when it has one
};

// What is remembered about a pair while it lasts. The sides hold node references and not slots, so
// a TriggerExit can still be raised after one of the slots is gone.
struct PairState {
    bool trigger = false;
    Side a, b;
};

struct PendingEvent {
    ContactKind kind;
    Ref<SceneNode> receiver;
    Ref<SceneNode> other;
};

/// Wheel rays: solid objects only, never the chassis itself.
class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btDynamicsWorld& world, const btCollisionObject* chassis) : world_(world), chassis_(chassis) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* self;
            Callback(const btVector3& f, const btVector3& t, const btCollisionObject* s)
                : ClosestRayResultCallback(f, t), self(s) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // hasContactResponse is false for objects flagged CF_NO_CONTACT_RESPONSE, which
                // createColliderSlot sets on triggers, so a wheel does not stand on a trigger.
                return o != self && o->hasContactResponse();
            }
        } cb(from, to, chassis_);
        cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // exact on large boxes too
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        if (!body) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld& world_;
    const btCollisionObject* chassis_;
};

// buildVehicle sets vehicle and body together and dropVehicle clears both, while comp stays until
// removeVehicle. vehicle points at caster, so it is declared later and destroyed first.
struct VehicleSlot {
    RaycastVehicle* comp = nullptr;
    PhysicsBodySlot* body = nullptr;
    std::unique_ptr<VehicleRaycaster> caster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

// Bullet's pools of contact manifolds and pair algorithms: its default of 4096 each is 4 MB
// filled up front, where a level keeps a few hundred pairs; past the pool it allocates.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

} // namespace

// The state behind PhysicsWorld, which also serves as Bullet's pair filter: the broadphase asks
// needBroadphaseCollision before it keeps an overlapping pair.
struct PhysicsWorld::Impl : btOverlapFilterCallback {
    Impl(Engine& e, PhysicsWorld& w) : engine(e), owner(&w) {
        world.getPairCache()->setOverlapFilterCallback(this);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static objects are moved rarely and then updated one by one.
        world.setForceUpdateAllAabbs(false);
        layerMasks.fill(kAllLayers);
    }

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* s0 = static_cast<PhysicsBodySlot*>(o0->getUserPointer());
        auto* s1 = static_cast<PhysicsBodySlot*>(o1->getUserPointer());
        if (!s0 || !s1) return true;
        if (s0->ownerBody && s0->ownerBody == s1->ownerBody) return false;  // a body and its own triggers
        // Free triggers count as static too, so they report neither static colliders nor each
        // other.
        if (s0->isStatic && s1->isStatic) return false;
        // At least one side must be dynamic or a trigger: a kinematic body against a static wall
        // makes no pair, while a kinematic body against a free trigger does.
        if (!s0->dynamic && !s1->dynamic && !s0->trigger && !s1->trigger) return false;
        // Reading one row is enough because setLayerCollision keeps the table symmetric. The
        // layers serve as an index and a shift count, so they must lie in 0..31.
        return (layerMasks[s0->layer] >> s1->layer) & 1u;
    }

    Engine& engine;
    PhysicsWorld* owner;
    // The world keeps pointers to the four objects declared before it, so they have to be built
    // earlier and destroyed later; keep this order.
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::array<std::uint32_t, kLayerCount> layerMasks{};

    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;
    // Each slot is allocated by itself, so the pointers held by components, vehicles and Bullet's
    // user pointers survive growth of this vector.
    std::vector<std::unique_ptr<PhysicsBodySlot>> slots;
    std::vector<std::unique_ptr<VehicleSlot>> vehicles;
    std::map<PairKey, PairState> pairs;
    std::vector<PendingEvent> events;
    std::uint64_t nextId = 1;
    bool structureDirty = true;
    bool dispatching = false;
    bool depthOrderDirty = true;
    std::vector<PhysicsBodySlot*> depthOrder;
    std::vector<std::optional<btTransform>> shownBefore;

    // ---- shapes ----

    btCollisionShape* makeShape(const ShapeDesc& d, bool forBody, PhysicsBodySlot& slot) {
        // The finished shape goes to slot.ownedShapes and the caller gets a plain pointer, valid
        // as long as the slot keeps it; null means there is no geometry.
        std::unique_ptr<btCollisionShape> s;
        ShapeDesc::Kind kind = d.kind;
        if (kind == ShapeDesc::Kind::Mesh && forBody) kind = ShapeDesc::Kind::Convex;  // see MeshCollider
        switch (kind) {
        case ShapeDesc::Kind::None: return nullptr;
        case ShapeDesc::Kind::Box: {
            Vec3 h = d.halfExtents;
            if (!forBody && std::max({h.x, h.y, h.z}) > kLargeBox) {
                // Bullet's ray test against a convex box drifts by decimetres far from the box's
                // centre, which drops wheels through large floors; triangles are exact.
                auto mesh = std::make_unique<btTriangleMesh>();
                const Vec3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                                   {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
                const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                          {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
                for (auto& f : faces) mesh->addTriangle(toBt(c[f[0]]), toBt(c[f[1]]), toBt(c[f[2]]));
                s = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
                // btBvhTriangleMeshShape refers to the triangle data without copying it, so the
                // slot has to keep the mesh alive as long as the shape.
                slot.meshes.push_back(std::move(mesh));
            } else {
                s = std::make_unique<btBoxShape>(toBt(h));
            }
            break;
        }
        case ShapeDesc::Kind::Sphere: s = std::make_unique<btSphereShape>(d.radius); break;
        case ShapeDesc::Kind::Capsule: {
            // Bullet's capsule height excludes the caps: height 2 and radius 0.5 give a cylinder
            // of 1. Height 0.8 with that radius gives 0, which is a sphere.
            float cyl = std::max(0.0f, d.height - 2 * d.radius);
            if (d.axis == 0) s = std::make_unique<btCapsuleShapeX>(d.radius, cyl);
            else if (d.axis == 2) s = std::make_unique<btCapsuleShapeZ>(d.radius, cyl);
            else s = std::make_unique<btCapsuleShape>(d.radius, cyl);
            break;
        }
        case ShapeDesc::Kind::Convex: {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vec3& p : d.points) hull->addPoint(toBt(p), false);
            hull->recalcLocalAabb();
            s = std::move(hull);
            break;
        }
        case ShapeDesc::Kind::Mesh: {
            auto mesh = std::make_unique<btTriangleMesh>();
            // The indices are used unchecked; MeshCollider::setMesh has already dropped triangles
            // that point past the vertices.
            for (std::size_t t = 0; t + 3 <= d.indices.size(); t += 3)
                mesh->addTriangle(toBt(d.points[d.indices[t]]), toBt(d.points[d.indices[t + 1]]),
                                  toBt(d.points[d.indices[t + 2]]));
            s = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
            slot.meshes.push_back(std::move(mesh));
            break;
        }
        }
        btCollisionShape* raw = s.get();
        slot.ownedShapes.push_back(std::move(s));
        return raw;
    }

    static btTransform nodePose(const SceneNode& n) {
        return btTransform(toBt(n.rotation()), toBt(n.position()));
    }

    static btTransform colliderOffset(const Collider& c) {
        // The centre is given before scaling: centre (0, 1, 0) under a scale of 2 lies 2 m from
        // the node. Multiplying nodePose by this offset adds the rotation.
        return btTransform(btQuaternion::getIdentity(), toBt(c.center() * c.node().lossyScale()));
    }

    void addToWorld(PhysicsBodySlot& s) {
        // Groups and masks let everything through; the overlap filter above decides.
        world.addRigidBody(s.rb.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    }

    // Gives a static collider or a trigger an object of its own; owner is the body a trigger rides
    // on, or null. Without geometry it returns null and keeps no slot.
    PhysicsBodySlot* createColliderSlot(Collider& c, Rigidbody* owner) {
        auto slot = std::make_unique<PhysicsBodySlot>();
        PhysicsBodySlot& s = *slot;
        s.id = nextId++;
        s.collider = &c;
        s.ownerBody = owner;
        s.node = &c.node();
        s.nodeRef = &c.node();
        s.trigger = c.isTrigger();
        s.isStatic = owner == nullptr;
        s.layer = c.layer();
        s.localOffset = colliderOffset(c);
        ShapeDesc desc = c.shapeDesc();
        btCollisionShape* shape = makeShape(desc, false, s);
        if (!shape) {
            log("Collider on " + c.node().path() + " has no geometry and takes no part");
            return nullptr;
        }
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        info.m_friction = c.friction();
        s.rb = std::make_unique<btRigidBody>(info);
        s.rb->setUserPointer(&s);
        int flags = s.rb->getCollisionFlags();
        if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (owner) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;  // follows its body every step
        s.rb->setCollisionFlags(flags);
        // Asleep, a trigger carried by its body would no longer get its bounds updated by Bullet.
        if (owner) s.rb->setActivationState(DISABLE_DEACTIVATION);
        s.rb->setWorldTransform(nodePose(*s.node) * s.localOffset);
        s.rb->setInterpolationWorldTransform(s.rb->getWorldTransform());
        s.syncedVersion = s.node->transformVersion();
        addToWorld(s);
        slots.push_back(std::move(slot));
        return &s;
    }

    PhysicsBodySlot* createBodySlot(Rigidbody& b) {
        auto slot = std::make_unique<PhysicsBodySlot>();
        PhysicsBodySlot& s = *slot;
        s.id = nextId++;
        s.body = &b;
        s.ownerBody = &b;
        s.node = &b.node();
        s.nodeRef = &b.node();
        // A placeholder until rebuildBody, which the dirty flag asks for, puts in the real shape
        // and adds the object to the world.
        s.shape = std::make_unique<btEmptyShape>();
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get());
        s.rb = std::make_unique<btRigidBody>(info);
        s.rb->setUserPointer(&s);
        s.rb->setWorldTransform(nodePose(*s.node));
        s.rb->setInterpolationWorldTransform(s.rb->getWorldTransform());
        s.prev = s.cur = s.rb->getWorldTransform();
        s.syncedVersion = s.node->transformVersion();
        s.dirty = true;
        slots.push_back(std::move(slot));
        b.slot_ = &s;
        return &s;
    }

    /// Rebuilds a body's compound from its solid colliders and applies its settings.
    void rebuildBody(PhysicsBodySlot& s) {
        Rigidbody& b = *s.body;
        bool wasInWorld = s.rb->isInWorld();
        // Taken out while shape, mass and flags change, since Bullet sorts an object by them when
        // it is added and keeps contacts made with the old shape.
        if (wasInWorld) world.removeRigidBody(s.rb.get());
        s.children.clear();
        for (Collider* c : colliders)
            if (c->owner_ == &b && !c->isTrigger()) s.children.push_back(c);
        // The old shapes live until this method returns, so the rigid body does not point at freed
        // memory before setCollisionShape below.
        auto oldShape = std::move(s.shape);
        auto oldOwned = std::move(s.ownedShapes);
        auto oldMeshes = std::move(s.meshes);
        s.ownedShapes.clear();
        s.meshes.clear();
        btTransform bodyInv = nodePose(*s.node).inverse();
        float friction = 0.5f;
        if (s.children.empty()) {
            s.shape = std::make_unique<btEmptyShape>();
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.children.size()));
            std::vector<Collider*> kept;
            for (Collider* c : s.children) {
                btCollisionShape* child = makeShape(c->shapeDesc(), true, s);
                if (!child) continue;
                // Child poses are relative to the body's node: with a body at (10, 0, 0), an
                // unturned child node at (10, 1, 0) lands at (0, 1, 0). Bullet takes that origin
                // as the centre of mass, so the node's position is the centre of mass.
                compound->addChildShape(bodyInv * nodePose(c->node()) * colliderOffset(*c), child);
                kept.push_back(c);
            }
            // Colliders without geometry are left out, so that children[i] is the compound's child
            // i; sideOf relies on it.
            s.children = kept;
            // A Bullet body has one friction value, so the first shape's counts for the whole
            // compound.
            if (!kept.empty()) friction = kept.front()->friction();
            compound->recalculateLocalAabb();
            s.shape = std::move(compound);
        }
        s.rb->setCollisionShape(s.shape.get());
        s.dynamic = !b.isKinematic();
        s.layer = b.layer();
        s.rb->setFriction(friction);
        // Creation with mass 0 flagged the object static, and an earlier kinematic state may
        // remain; both are cleared before the current kind is set.
        int flags = s.rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        s.rb->setCollisionFlags(flags);
        if (s.dynamic) {
            btVector3 inertia(0, 0, 0);
            // An empty shape offers no extent to work an inertia out from, so a tenth of the mass
            // is used on each axis: mass 10 gives 1.
            if (s.children.empty()) inertia = btVector3(1, 1, 1) * (0.1f * b.mass());
            else s.shape->calculateLocalInertia(b.mass(), inertia);
            s.rb->setMassProps(b.mass(), inertia);
            s.rb->setAngularFactor(b.freezeRotation() ? 0.0f : 1.0f);
            // setActivationState is ignored on an object in DISABLE_DEACTIVATION, the state a
            // formerly kinematic body is in, so the state is forced.
            s.rb->forceActivationState(ACTIVE_TAG);
            s.rb->setDeactivationTime(0);
        } else {
            s.rb->setMassProps(0, btVector3(0, 0, 0));
            s.rb->forceActivationState(DISABLE_DEACTIVATION);
            s.rb->setLinearVelocity(btVector3(0, 0, 0));
            s.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        s.rb->updateInertiaTensor();
        s.rb->setDamping(b.drag(), b.angularDrag());
        addToWorld(s);
        // addRigidBody applies the world's gravity; a body may opt out.
        s.rb->setGravity(b.useGravity() && s.dynamic ? world.getGravity() : btVector3(0, 0, 0));
        // The flag makes Bullet leave this body out when it hands the world's gravity to bodies,
        // so the zero set above survives a later change of gravity.
        if (!b.useGravity()) s.rb->setFlags(s.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        else s.rb->setFlags(s.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        s.dirty = false;
    }

    // Order matters: vehicles using the rigid body go first, then its pairs end, then the object
    // leaves the world, and last its memory is freed. The caller clears its own pointer to the
    // slot, and calls flush() if the exits are to be delivered at once.
    void destroySlot(PhysicsBodySlot* s) {
        if (!s) return;
        for (auto& v : vehicles)
            if (v->body == s) dropVehicle(*v);
        endPairs(s->id);
        if (s->rb && s->rb->isInWorld()) world.removeRigidBody(s->rb.get());
        slots.erase(std::remove_if(slots.begin(), slots.end(), [&](auto& p) { return p.get() == s; }), slots.end());
    }

    // Undoes buildVehicle but keeps the registration, so rebuildStructure can build the vehicle
    // again. The action is removed before the vehicle is freed, as the world would go on calling
    // it.
    void dropVehicle(VehicleSlot& v) {
        if (v.vehicle) world.removeAction(v.vehicle.get());
        v.vehicle.reset();
        v.caster.reset();
        v.body = nullptr;
        if (v.comp) v.comp->built_ = false;
    }

    void buildVehicle(VehicleSlot& v, PhysicsBodySlot& body) {
        dropVehicle(v);
        RaycastVehicle& c = *v.comp;
        v.body = &body;
        v.caster = std::make_unique<VehicleRaycaster>(world, body.rb.get());
        btRaycastVehicle::btVehicleTuning tuning;
        v.vehicle = std::make_unique<btRaycastVehicle>(tuning, body.rb.get(), v.caster.get());
        v.vehicle->setCoordinateSystem(0, 1, 2);
        for (const WheelSettings& w : c.wheels()) {
            tuning.m_suspensionStiffness = w.suspensionStiffness;
            tuning.m_suspensionCompression = w.dampingCompression;
            tuning.m_suspensionDamping = w.dampingRelaxation;
            // Bullet takes this one in centimetres: 0.3 m becomes 30.
            tuning.m_maxSuspensionTravelCm = w.suspensionTravel * 100.0f;
            tuning.m_frictionSlip = w.frictionSlip;
            tuning.m_maxSuspensionForce = w.maxSuspensionForce;
            btWheelInfo& info = v.vehicle->addWheel(toBt(w.connectionPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                    w.suspensionRestLength, w.radius, tuning, w.front);
            info.m_rollInfluence = w.rollInfluence;
            info.m_wheelsDampingCompression = w.dampingCompression;
            info.m_wheelsDampingRelaxation = w.dampingRelaxation;
        }
        body.rb->setActivationState(DISABLE_DEACTIVATION);  // a parked vehicle must still answer its pedals
        world.addAction(v.vehicle.get());
        c.built_ = true;
    }

    // ---- structure ----

    Rigidbody* findOwner(const Collider& c) const {
        // The nearest body above (or on) the collider's node that takes part in this world.
        for (const SceneNode* n = &c.node(); n; n = n->parent())
            for (auto& comp : n->components())
                if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->world_ == owner) return b;
        return nullptr;
    }

    // Brings the Bullet objects in line with the registered components. Bodies get their slots
    // first because colliders are then assigned to them, compounds are rebuilt once after every
    // collider has its place, and vehicles come last because they need the finished bodies.
    void rebuildStructure() {
        structureDirty = false;
        depthOrderDirty = true;  // new slots, or nodes moved under other parents
        for (Rigidbody* b : bodies)
            if (!b->slot_) createBodySlot(*b);
        for (Collider* c : colliders) {
            Rigidbody* owner = findOwner(*c);
            // A trigger has an object of its own even on a body; a solid collider has one when no
            // body is above it.
            bool own = c->isTrigger() || !owner;
            // Unchanged means not dirty and already in the right place: with an object of its own
            // and the same owner, or without one and in that owner's compound.
            bool same = !c->dirty_ && (own ? c->slot_ && c->slot_->ownerBody == owner && !c->owner_
                                           : !c->slot_ && c->owner_ == owner);
            if (same) continue;
            if (c->slot_) {
                // The replacement gets a new id, so the old pairs end here and start anew if the
                // shapes still touch after the next step. Their events wait in the queue until the
                // next flush().
                destroySlot(c->slot_);
                c->slot_ = nullptr;
            }
            if (c->owner_ && c->owner_->slot_) c->owner_->slot_->dirty = true;
            c->owner_ = nullptr;
            if (own) {
                c->slot_ = createColliderSlot(*c, owner);
            } else {
                c->owner_ = owner;
                owner->slot_->dirty = true;
            }
            c->dirty_ = false;
        }
        for (Rigidbody* b : bodies)
            if (b->slot_->dirty) rebuildBody(*b->slot_);
        for (auto& v : vehicles) {
            Rigidbody* body = v->comp->node().getComponent<Rigidbody>();
            PhysicsBodySlot* bs = body ? body->slot_ : nullptr;
            if (!bs) {
                if (v->vehicle) dropVehicle(*v);
                continue;
            }
            if (!v->vehicle || v->body != bs) buildVehicle(*v, *bs);
        }
    }

    // ---- contacts ----

    void queue(ContactKind kind, const Side& self, const Ref<SceneNode>& other) {
        // A body with its collider on a child node hears the contact on both nodes, the collider's
        // first; with both on one node there is a single event.
        events.push_back({kind, self.shapeNode, other});
        if (self.bodyNode && self.bodyNode != self.shapeNode) events.push_back({kind, self.bodyNode, other});
    }

    void queuePair(const PairState& p, bool start) {
        // For a trigger the other party is the node of the touching collider; for a collision it
        // is the body's node when there is one. The end of a collision raises nothing, as
        // ContactKind has no such event.
        if (p.trigger) {
            ContactKind k = start ? ContactKind::TriggerEnter : ContactKind::TriggerExit;
            queue(k, p.a, p.b.shapeNode);
            queue(k, p.b, p.a.shapeNode);
        } else if (start) {
            queue(ContactKind::CollisionEnter, p.a, p.b.bodyNode ? p.b.bodyNode : p.b.shapeNode);
            queue(ContactKind::CollisionEnter, p.b, p.a.bodyNode ? p.a.bodyNode : p.a.shapeNode);
        }
    }

    void endPairs(std::uint64_t id) {
        for (auto it = pairs.begin(); it != pairs.end();) {
            if (it->first.first == id || it->first.second == id) {
                queuePair(it->second, false);
                it = pairs.erase(it);
            } else {
                ++it;
            }
        }
    }

    static Side sideOf(const PhysicsBodySlot& s, int childIndex) {
        Side side;
        if (s.body) {
            side.bodyNode = s.node;
            // childIndex comes from Bullet's contact point and names the compound's child. An
            // index out of range, such as the -1 passed when no point was found, falls back to the
            // body's own node.
            side.shapeNode = childIndex >= 0 && childIndex < static_cast<int>(s.children.size())
                                 ? Ref<SceneNode>(&s.children[childIndex]->node())
                                 : Ref<SceneNode>(s.node);
        } else {
            side.shapeNode = s.node;
            if (s.ownerBody) side.bodyNode = &s.ownerBody->node();
        }
        return side;
    }

    struct Seen {
        PairKey key;
        bool touching;
        const btPersistentManifold* manifold;
    };

    void collectContacts() {
        std::vector<Seen> seen;
        int n = dispatcher.getNumManifolds();
        seen.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            auto* s0 = static_cast<PhysicsBodySlot*>(m->getBody0()->getUserPointer());
            auto* s1 = static_cast<PhysicsBodySlot*>(m->getBody1()->getUserPointer());
            if (!s0 || !s1) continue;
            bool touching = false;
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (m->getContactPoint(p).getDistance() <= kTouchDistance) touching = true;
            // The lower id goes first, so a pair has one key whichever way round Bullet stores it.
            seen.push_back({{std::min(s0->id, s1->id), std::max(s0->id, s1->id)}, touching, m});
        }
        // Sorting by id makes the order of events independent of Bullet's manifold order. Two
        // objects may share several manifolds; a touching one comes first, and the start loop
        // below looks at the first of equal keys.
        std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
            return a.key < b.key || (a.key == b.key && a.touching > b.touching);
        });
        // Pairs that lost their last point have separated.
        std::size_t si = 0;
        // Both lists are sorted by key, so one walk compares them. With known pairs (1,4) and
        // (2,3) and seen (1,4) and (2,5), the first stays, and (2,3) ends because the walk has
        // already reached (2,5).
        for (auto it = pairs.begin(); it != pairs.end();) {
            while (si < seen.size() && seen[si].key < it->first) ++si;
            if (si < seen.size() && seen[si].key == it->first) {
                ++it;
            } else {
                queuePair(it->second, false);
                it = pairs.erase(it);
            }
        }
        // New pairs that touch now have started.
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (i > 0 && seen[i].key == seen[i - 1].key) continue;
            // A pair that is close but not yet touching waits; a known pair gets no second start.
            if (!seen[i].touching || pairs.count(seen[i].key)) continue;
            const btPersistentManifold* m = seen[i].manifold;
            auto* s0 = static_cast<PhysicsBodySlot*>(m->getBody0()->getUserPointer());
            auto* s1 = static_cast<PhysicsBodySlot*>(m->getBody1()->getUserPointer());
            const btManifoldPoint* pt = nullptr;
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (m->getContactPoint(p).getDistance() <= kTouchDistance) { pt = &m->getContactPoint(p); break; }
            PairState ps;
            ps.trigger = s0->trigger || s1->trigger;
            ps.a = sideOf(*s0, pt ? pt->m_index0 : -1);
            ps.b = sideOf(*s1, pt ? pt->m_index1 : -1);
            // The sides follow Bullet's order so far; after the swap side a belongs to the lower
            // id, as in the key, and the calls come in a fixed order.
            if (s0->id > s1->id) std::swap(ps.a, ps.b);
            queuePair(ps, true);
            pairs.emplace(seen[i].key, std::move(ps));
        }
    }

    void flush() {
        if (dispatching) return;  // the running loop picks up what was queued
        dispatching = true;
        // By index and with a copy of each event, because a handler may remove a collider or body,
        // which queues more events and can move the vector's storage.
        for (std::size_t i = 0; i < events.size(); ++i) {
            PendingEvent e = events[i];
            SceneNode* r = e.receiver.get();
            SceneNode* o = e.other.get();
            if (r && o) sendContact(e.kind, *r, *o);
        }
        events.clear();
        dispatching = false;
    }

    // ---- stepping ----

    static std::uint64_t parentVersion(const SceneNode& n) { return n.parent() ? n.parent()->transformVersion() : 0; }

    // Records the node as the world left it, so that syncSlot can tell a script's change from the
    // world's own; it has to run after the last write to the node.
    static void markWritten(PhysicsBodySlot& s) {
        s.syncedVersion = s.node->transformVersion();
        s.hasWritten = true;
        s.writtenLocalPos = s.node->localPosition();
        s.writtenLocalRot = s.node->localRotation();
        s.writtenParentVersion = parentVersion(*s.node);
    }

    // What anyTransformVersion was when the world last matched the scene.
    std::uint64_t syncedSceneVersion = ~std::uint64_t(0);

    void syncFromScene() {
        syncedSceneVersion = SceneNode::anyTransformVersion();
        if (structureDirty) rebuildStructure();
        for (auto& sp : slots) syncSlot(*sp);
    }

    /// Places one object at its node when a script moved the node since the world last saw it.
    void syncSlot(PhysicsBodySlot& s) {
        if (!s.rb->isInWorld()) return;
        std::uint64_t v = s.node->transformVersion();
        if (v == s.syncedVersion) return;
        s.syncedVersion = v;
        btTransform t = nodePose(*s.node) * s.localOffset;
        // The comparison works on local poses, so it applies while the parent is where it was;
        // otherwise the node's whole world pose is taken.
        if (s.body && s.dynamic && s.hasWritten && parentVersion(*s.node) == s.writtenParentVersion) {
            // Take over only what the script changed: a body turned by a script keeps the
            // position it has reached (the node may show a pose from between two steps).
            const btTransform& phys = s.rb->getWorldTransform();
            bool moved = s.node->localPosition() != s.writtenLocalPos;
            bool turned = s.node->localRotation() != s.writtenLocalRot;
            if (!moved && !turned) return;
            // Say the node is drawn at x = 1.4 while the simulation is at 2.0: a script that just
            // turns the node leaves the body at 2.0, with the new rotation.
            if (!moved) t.setOrigin(phys.getOrigin());
            if (!turned) t.setRotation(phys.getRotation());
        }
        // From here on the node's pose is the script's, so the comparison above is off until the
        // world writes the node again.
        s.hasWritten = false;
        s.rb->setWorldTransform(t);
        if (s.body && s.dynamic) {
            // A script placed the body: take it there, as if it had always been there.
            s.rb->setInterpolationWorldTransform(t);
            // Equal poses at both ends keep the drawing from sweeping between the old and the new
            // place. The velocity stays as it was.
            s.prev = s.cur = t;
            s.rb->activate(true);
        } else if (s.isStatic) {
            // Bullet does not refresh the bounds of static objects by itself here, see
            // setForceUpdateAllAabbs(false) above. A kinematic object gets neither call: Bullet
            // works out its velocity from the gap between the interpolation pose and the new one.
            s.rb->setInterpolationWorldTransform(t);
            world.updateSingleAabb(s.rb.get());
        }
    }

    // One fixed step, in an order that matters: scene changes in, vehicle inputs, simulation,
    // poses out, wheel states, contacts. Handlers run at the very end, when the nodes show the new
    // poses and no loop over slots is open, since they may add or remove components.
    void step(float dt) {
        syncFromScene();
        for (auto& v : vehicles) {
            if (!v->vehicle) continue;
            RaycastVehicle& c = *v->comp;
            for (int w = 0; w < v->vehicle->getNumWheels(); ++w) {
                auto i = static_cast<std::size_t>(w);
                v->vehicle->applyEngineForce(c.engineForce(i), w);
                // With dt = 0.02 a brake force of 3000 is passed on as 60.
                v->vehicle->setBrake(c.brakeForce(i) * dt, w);  // Bullet's brake is an impulse per step
                v->vehicle->setSteeringValue(c.steering(i), w);
            }
        }
        // The start of this step's motion, from which drawInterpolated blends to cur.
        for (Rigidbody* b : bodies)
            if (b->slot_ && b->slot_->dynamic) b->slot_->prev = b->slot_->rb->getWorldTransform();
        // Zero as the substep limit makes Bullet advance once by the whole dt.
        world.stepSimulation(dt, 0, dt);
        writePoses([](PhysicsBodySlot& s, btTransform& pose) {
            // A sleeping body has not moved, so its node is not written and the node's version
            // stays the same.
            if (!s.rb->isActive()) return false;
            pose = s.cur = s.rb->getWorldTransform();
            return true;
        });
        for (auto& v : vehicles) {
            if (!v->vehicle) continue;
            auto& states = v->comp->states_;
            for (int w = 0; w < v->vehicle->getNumWheels() && w < static_cast<int>(states.size()); ++w) {
                const btWheelInfo& info = v->vehicle->getWheelInfo(w);
                const btTransform& t = info.m_worldTransform;
                WheelState& st = states[static_cast<std::size_t>(w)];
                st.grounded = info.m_raycastInfo.m_isInContact;
                st.position = fromBt(t.getOrigin());
                st.rotation = fromBt(t.getRotation());
                st.suspensionLength = info.m_raycastInfo.m_suspensionLength;
                st.skid = info.m_skidInfo;
            }
        }
        collectContacts();
        flush();
    }

    void drawInterpolated() {
        const Time& t = engine.time;
        // Without a step length there is nothing to blend over, and the division below would have
        // no meaning.
        if (t.fixedDeltaTime <= 0) return;
        // A body a script placed since the last step is drawn there, not pulled back to its old
        // pose (only moving bodies are drawn; the rest waits for the next step).
        for (Rigidbody* b : bodies)
            if (b->slot_ && b->slot_->dynamic) syncSlot(*b->slot_);
        // At time 1.03, with the last step at 1.02 and a step of 0.02, alpha is 0.5: half way from
        // prev to cur. The picture thus lags the simulation by up to one step.
        float alpha = std::clamp(static_cast<float>((t.time - t.fixedTime) / t.fixedDeltaTime), 0.0f, 1.0f);
        writePoses([alpha](PhysicsBodySlot& s, btTransform& shown) {
            bool interpolate = s.body->interpolation() == Interpolation::Interpolate;
            if (!interpolate && !s.drawnBetween) return false;
            shown = s.cur;
            if (interpolate) {
                shown.setOrigin(s.prev.getOrigin().lerp(s.cur.getOrigin(), alpha));
                shown.setRotation(s.prev.getRotation().slerp(s.cur.getRotation(), alpha));
            }
            s.drawnBetween = interpolate;  // switched off: show the last step once more, then leave it
            return true;
        });
    }

    // The interpolated poses shown since the last frame go back to the last step's: what a
    // fixed update reads (a driver looking ahead, a ray) must not depend on where between two
    // steps the last frame ended. A node a script moved meanwhile keeps the script's place.
    void restoreStepPoses() {
        writePoses([](PhysicsBodySlot& s, btTransform& pose) {
            if (!s.drawnBetween || s.node->transformVersion() != s.syncedVersion) return false;
            pose = s.cur;
            return true;
        });
    }

    /// Dynamic bodies, parents before the bodies below them (rebuilt when bodies come or go).
    const std::vector<PhysicsBodySlot*>& bodiesByDepth() {
        if (!depthOrderDirty) return depthOrder;
        depthOrderDirty = false;
        std::vector<std::pair<int, PhysicsBodySlot*>> order;
        for (Rigidbody* b : bodies) {
            if (!b->slot_) continue;  // added since the last step (e.g. while frozen): nothing to draw yet
            int depth = 0;
            // Depth counts the parents up to the root, so a body's node is written after the nodes
            // above it.
            for (const SceneNode* n = b->slot_->node->parent(); n; n = n->parent()) ++depth;
            order.emplace_back(depth, b->slot_);
        }
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first < b.first; });
        depthOrder.clear();
        for (auto& [depth, slot] : order) depthOrder.push_back(slot);
        return depthOrder;
    }

    /// Writes the poses `pick` chooses to the bodies' nodes. A body below one that moves keeps
    /// its own pose (a load on a vehicle): the world moving a parent node must not carry the
    /// load along, or it is left behind a little at every step and every drawn frame. A script
    /// moving a parent still does (taken over by syncFromScene before the next step).
    template <class Pick> void writePoses(Pick pick) {
        const auto& order = bodiesByDepth();
        // The poses are recorded before the first write, because writing a parent's node moves the
        // nodes below it.
        shownBefore.assign(order.size(), std::nullopt);
        for (std::size_t i = 0; i < order.size(); ++i) {
            const PhysicsBodySlot& s = *order[i];
            // A node that a script has moved is not recorded, so that move is not undone here.
            if (s.dynamic && s.hasWritten && s.node->transformVersion() == s.syncedVersion)
                shownBefore[i] = btTransform(toBt(s.node->rotation()), toBt(s.node->position()));
        }
        for (std::size_t i = 0; i < order.size(); ++i) {
            PhysicsBodySlot& s = *order[i];
            if (!s.dynamic) continue;
            btTransform pose;
            // When pick declines a body, its node may still have shifted: a vehicle written 0.1 m
            // forward carries the node of a sleeping load along, which then goes back to the
            // recorded pose.
            if (!pick(s, pose)) {
                // Not moved by this pass itself: undo only what a parent's move shifted.
                if (!shownBefore[i] || s.node->transformVersion() == s.syncedVersion) continue;
                pose = *shownBefore[i];
            }
            s.node->setPosition(fromBt(pose.getOrigin()));
            s.node->setRotation(fromBt(pose.getRotation()));
            markWritten(s);
        }
    }
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine, *this)) {}

// Cuts the links from both sides. Pending events are discarded, so teardown makes no contact
// calls, and the rigid bodies leave the Bullet world before their memory goes.
PhysicsWorld::~PhysicsWorld() {
    // Components that outlive the world (nodes outside any scene) must not call back into it.
    for (Collider* c : impl_->colliders) {
        c->world_ = nullptr;
        c->slot_ = nullptr;
        c->owner_ = nullptr;
    }
    for (Rigidbody* b : impl_->bodies) {
        b->world_ = nullptr;
        b->slot_ = nullptr;
    }
    for (auto& v : impl_->vehicles) {
        impl_->dropVehicle(*v);
        v->comp->world_ = nullptr;
    }
    impl_->vehicles.clear();
    impl_->events.clear();
    impl_->pairs.clear();
    for (auto& s : impl_->slots)
        if (s->rb && s->rb->isInWorld()) impl_->world.removeRigidBody(s->rb.get());
    impl_->slots.clear();
}

// beforeFixedSteps has to come before a frame's fixed steps and beforeUpdate after them, as it
// blends between the two latest step poses.
void PhysicsWorld::beforeFixedSteps() { impl_->restoreStepPoses(); }
void PhysicsWorld::fixedStep(float dt) { impl_->step(dt); }
void PhysicsWorld::beforeUpdate() { impl_->drawInterpolated(); }
void PhysicsWorld::sync() { impl_->syncFromScene(); }

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world.setGravity(toBt(g));
    // Bullet hands the new value to bodies that are awake; the loop also reaches sleeping ones,
    // which would otherwise wake with the old gravity. Bodies that opted out keep zero.
    for (Rigidbody* b : impl_->bodies)
        if (b->slot_ && b->slot_->dynamic && b->useGravity()) b->slot_->rb->setGravity(toBt(g));
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    auto& m = impl_->layerMasks;
    if (collide) {
        // Both rows are written, since the pair filter reads the row of whichever object comes
        // first: layers 3 and 5 set bit 5 in row 3 and bit 3 in row 5.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Existing pairs are re-filtered when their objects re-enter the broadphase.
    for (auto& s : impl_->slots)
        if (s->rb->isInWorld()) {
            // Entering the broadphase again runs the filter again. A known pair that no longer
            // passes has no manifold after the next step, so collectContacts ends it.
            impl_->world.removeRigidBody(s->rb.get());
            impl_->addToWorld(*s);
            if (s->body) s->rb->setGravity(s->dynamic && s->body->useGravity() ? impl_->world.getGravity() : btVector3(0, 0, 0));
        }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return (impl_->layerMasks[a] >> b) & 1u;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                                                const Rigidbody* ignore, bool hitTriggers) {
    if (glm::length(direction) < 1e-6f || maxDistance <= 0) return std::nullopt;
    // Rays see what scripts moved since the step; when nothing moved (the usual case between
    // the rays of one frame's scripts) the walk over every body is skipped.
    if (impl_->structureDirty || impl_->syncedSceneVersion != SceneNode::anyTransformVersion()) impl_->syncFromScene();
    Vec3 dir = glm::normalize(direction);
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        std::uint32_t mask;
        const Rigidbody* ignore;
        bool triggers;
        Callback(const btVector3& f, const btVector3& t) : ClosestRayResultCallback(f, t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override { return queried(proxy, mask, ignore, triggers); }
    } cb(from, to);
    cb.mask = layerMask;
    cb.ignore = ignore;
    cb.triggers = hitTriggers;
    cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    auto* s = static_cast<const PhysicsBodySlot*>(cb.m_collisionObject->getUserPointer());
    RaycastHit hit;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(fromBt(cb.m_hitNormalWorld));
    // A fraction of 0.25 over 80 m gives 20 m.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    // Null for a trigger carried by a body, since that slot sets ownerBody and leaves body empty.
    hit.body = s->body;
    hit.collider = s->collider;
    hit.node = s->node;
    // A compound has one slot for its colliders, so the collider can be named when there is
    // exactly one; with more it stays null.
    if (s->body && s->children.size() == 1) hit.collider = s->children.front();
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::sweepBoxForBodies(Vec3 center, Vec3 halfExtents, Quat rotation, Vec3 direction,
                                                          float maxDistance, std::uint32_t layerMask,
                                                          const Rigidbody* ignore,
                                                          const std::function<bool(const SceneNode&)>& skip) {
    // The distance is tested by a negated comparison, so that NaN is refused too.
    if (glm::length(direction) < 1e-6f || !(maxDistance > 0) ||
        !(std::min({halfExtents.x, halfExtents.y, halfExtents.z}) > 0))
        return std::nullopt;
    if (impl_->structureDirty || impl_->syncedSceneVersion != SceneNode::anyTransformVersion()) impl_->syncFromScene();
    const Vec3 dir = glm::normalize(direction);
    btBoxShape box(toBt(halfExtents));
    const btQuaternion turn = toBt(glm::normalize(rotation));
    const btTransform from(turn, toBt(center)), to(turn, toBt(center + dir * maxDistance));
    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
        std::uint32_t mask = kAllLayers;
        const Rigidbody* ignore = nullptr;
        const std::function<bool(const SceneNode&)>* skip = nullptr;
        Callback(const btVector3& f, const btVector3& t) : ClosestConvexResultCallback(f, t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!queried(proxy, mask, ignore, false)) return false;
            auto* s = static_cast<const PhysicsBodySlot*>(
                static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
            // Only what moves: the ground and the walls are not asked about.
            return s->body && s->dynamic && s->node && !(*skip && (*skip)(*s->node));
        }
    } cb(from.getOrigin(), to.getOrigin());
    cb.mask = layerMask;
    cb.ignore = ignore;
    cb.skip = &skip;
    impl_->world.convexSweepTest(&box, from, to, cb);
    if (!cb.hasHit() || !cb.m_hitCollisionObject) return std::nullopt;
    auto* s = static_cast<const PhysicsBodySlot*>(cb.m_hitCollisionObject->getUserPointer());
    RaycastHit hit;
    hit.point = fromBt(cb.m_hitPointWorld);
    // A zero normal cannot be normalised, so the direction back along the sweep stands in.
    hit.normal = glm::length(fromBt(cb.m_hitNormalWorld)) > 0 ? glm::normalize(fromBt(cb.m_hitNormalWorld)) : -dir;
    // How far the box travels before it touches, not the distance between the centres.
    hit.distance = cb.m_closestHitFraction * maxDistance;
    hit.body = s->body;
    hit.collider = s->collider;
    hit.node = s->node;
    if (s->body && s->children.size() == 1) hit.collider = s->children.front();
    return hit;
}

bool PhysicsWorld::overlapsCapsule(Vec3 base, float radius, float height, std::uint32_t layerMask,
                                   const Rigidbody* ignore) {
    // A height of exactly twice the radius is allowed and gives a sphere. NaN fails both
    // comparisons and is refused.
    if (!(radius > 0) || !(height >= 2 * radius)) return false;
    if (impl_->structureDirty || impl_->syncedSceneVersion != SceneNode::anyTransformVersion()) impl_->syncFromScene();
    // For radius 0.3 and height 1.8 the cylinder is 1.2 long and the centre lies 0.9 above base,
    // so base is the lowest point of the upright capsule.
    btCapsuleShape shape(radius, height - 2 * radius);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(base + Vec3(0, height / 2, 0))));
    struct Callback : btCollisionWorld::ContactResultCallback {
        std::uint32_t mask = kAllLayers;
        const Rigidbody* ignore = nullptr;
        bool hit = false;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return !hit && queried(proxy, mask, ignore, false); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*,
                                 int, int) override {
            if (cp.getDistance() < 0) hit = true;  // Bullet also reports points just short of touching
            return 0;
        }
    } cb;
    cb.mask = layerMask;
    cb.ignore = ignore;
    impl_->world.contactTest(&probe, cb);
    return cb.hit;
}

std::size_t PhysicsWorld::objectCount() const { return static_cast<std::size_t>(impl_->world.getNumCollisionObjects()); }
// Includes trigger pairs, and pairs whose contact points have opened slightly since they started.
std::size_t PhysicsWorld::touchingPairCount() const { return impl_->pairs.size(); }

// Nothing is built here: the next sync gives the collider its place, so a collider changed several
// times before then is built once.
void PhysicsWorld::addCollider(Collider& c) {
    impl_->colliders.push_back(&c);
    c.dirty_ = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    auto& list = impl_->colliders;
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    if (c.slot_) impl_->destroySlot(c.slot_);
    if (c.owner_ && c.owner_->slot_) c.owner_->slot_->dirty = true;
    c.slot_ = nullptr;
    c.owner_ = nullptr;
    impl_->structureDirty = true;
    // Delivered last, when the collider has left the list and its pointers are cleared, because
    // handlers may call back into the world.
    impl_->flush();
}

void PhysicsWorld::colliderChanged(Collider& c) {
    c.dirty_ = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::addBody(Rigidbody& b) {
    impl_->bodies.push_back(&b);
    impl_->depthOrderDirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    auto& list = impl_->bodies;
    list.erase(std::remove(list.begin(), list.end(), &b), list.end());
    impl_->depthOrderDirty = true;
    // Colliders of this body must be placed again: they may come under a body further up, or
    // become static. Triggers keep their slot until the next rebuild replaces it.
    for (Collider* c : impl_->colliders) {
        if (c->owner_ == &b) c->owner_ = nullptr, c->dirty_ = true;
        if (c->slot_ && c->slot_->ownerBody == &b) c->dirty_ = true;
    }
    // The slot is null when no sync has run since addBody; destroySlot accepts that.
    impl_->destroySlot(b.slot_);
    b.slot_ = nullptr;
    impl_->structureDirty = true;
    impl_->flush();
}

void PhysicsWorld::bodyChanged(Rigidbody& b) {
    // A body without a slot needs no mark, as a new slot starts out dirty.
    if (b.slot_) b.slot_->dirty = true;
    impl_->structureDirty = true;
}

void PhysicsWorld::addVehicle(RaycastVehicle& v) {
    auto slot = std::make_unique<VehicleSlot>();
    slot->comp = &v;
    impl_->vehicles.push_back(std::move(slot));
    impl_->structureDirty = true;
}

void PhysicsWorld::removeVehicle(RaycastVehicle& v) {
    auto& list = impl_->vehicles;
    // The world still holds the action, so the Bullet vehicle is taken out before its slot is
    // erased.
    for (auto& s : list)
        if (s->comp == &v) impl_->dropVehicle(*s);
    list.erase(std::remove_if(list.begin(), list.end(), [&](auto& s) { return s->comp == &v; }), list.end());
}

void PhysicsWorld::vehicleChanged(RaycastVehicle& v) {
    // Wheel settings are read when the vehicle is built, so a change throws the vehicle away and
    // the next rebuildStructure makes a new one.
    for (auto& s : impl_->vehicles)
        if (s->comp == &v) impl_->dropVehicle(*s);
    impl_->structureDirty = true;
}

// Runs during static initialisation, so the engine can create a PhysicsWorld through the factory
// without naming the class.
static bool g_physicsRegistered = registerSystemFactory(
    {100, [](Engine& e) -> std::unique_ptr<EngineSystem> { return std::make_unique<PhysicsWorld>(e); }});

} // namespace rv
