/*
 * Keeps a tree of nodes whose world transforms are computed on read and whose changes are recorded
 * at once. A local setter marks stale downwards through the descendants and stamps a version
 * upwards through the ancestors; world() later refreshes the parents before the node asked for.
 * Each parent owns its children and the scene owns the roots, so parent_ and scene_ are plain back
 * pointers. Moving or switching a node compares its effective active state before and after, and
 * passes a difference to Lifecycle unless the scene is still building.
 */
#include "engine/core/SceneNode.h"

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <atomic>

namespace rv {

Scene* Component::scene() const { return node_ ? node_->scene() : nullptr; }

Component::~Component() {
    if (liveIndex_ != SIZE_MAX && Engine::hasCurrent()) engine().unregisterLive(*this);
}

// typeid on the object gives its most derived class, so subclasses need no override. Inside a base
// constructor or destructor it gives only that base.
const ClassInfo* Component::classInfo() const { return Registry::find(std::type_index(typeid(*this))); }

std::string_view Component::className() const {
    const ClassInfo* info = classInfo();
    return info ? std::string_view(info->name) : std::string_view();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Stamped before the early return below, so a switch counts as a change even when no callback
    // follows.
    if (node_) node_->touchSubtree();
    if (!node_ || !awoken_ || destroying_) return;
    if (on && node_->activeInHierarchy()) Lifecycle::activateComponent(*this);
    else if (!on) Lifecycle::deactivateComponent(*this);
}

SceneNode::SceneNode(std::string n) : name(std::move(n)) {}
// Left to themselves, members go in reverse order of declaration, components_ before children_,
// hence the explicit clears.
SceneNode::~SceneNode() {
    // Children first, then components, so that nothing outlives what it hangs off.
    children_.clear();
    components_.clear();
}

SceneNode* SceneNode::createChild(std::string childName) {
    auto child = std::make_unique<SceneNode>(std::move(childName));
    SceneNode* raw = child.get();
    // No stale marking is needed for the transform: a new node's cache starts out stale.
    raw->scene_ = scene_;
    raw->parent_ = this;
    children_.push_back(std::move(child));
    touchSubtree();
    return raw;
}

// The assignment comes in as a function because scene_ is private: a lambda written inside a
// member of SceneNode may set it, this free function may not.
static void setSceneRecursive(SceneNode& n, Scene* s, void (*assign)(SceneNode&, Scene*)) {
    assign(n, s);
    for (auto& c : n.children()) setSceneRecursive(*c, s, assign);
}

void SceneNode::setParent(SceneNode* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (SceneNode* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values and activeness are derived through parent_, so they are read before the node is
    // unlinked.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = activeInHierarchy();

    std::unique_ptr<SceneNode> self;
    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    if (it == from.end()) return;
    self = std::move(*it);
    from.erase(it);
    // The old ancestors are stamped while parent_ still leads to them; the later touchSubtree()
    // climbs only the new chain.
    if (parent_) parent_->touchSubtree();
    parent_ = newParent;
    Scene* target = newParent ? newParent->scene_ : scene_;
    if (newParent) newParent->children_.push_back(std::move(self));
    else target->roots_.push_back(std::move(self));
    if (target != scene_)
        setSceneRecursive(*this, target, [](SceneNode& n, Scene* s) { n.scene_ = s; });
    markWorldStale();  // under its new parent before anything reads its world values
    touchSubtree();

    if (worldPositionStays) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        // Divides axis by axis: world scale 6 under a parent scale of 2 becomes local 3. The floor
        // of 1e-6 keeps a zero parent axis from dividing by zero.
        setLocalScale(worldScale / glm::max(parentScale, Vec3(1e-6f)));
    } else {
        markTransformChanged();
    }
    // Lifecycle is called last, so that its callbacks find the links, scene and transform already
    // settled.
    bool nowActive = activeInHierarchy();
    if (scene_ && !scene_->building_) {
        if (wasActive && !nowActive) Lifecycle::deactivateTree(*this);
        else if (!wasActive && nowActive) Lifecycle::activateTree(*this);
    }
}

bool SceneNode::activeInHierarchy() const {
    for (const SceneNode* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void SceneNode::setActive(bool active) {
    if (activeSelf_ == active) return;
    bool before = activeInHierarchy();
    activeSelf_ = active;
    touchSubtree();
    bool after = activeInHierarchy();
    // Under an inactive parent both readings are false, so setting the flag to true is stored
    // without a Lifecycle call.
    if (before == after || destroying_ || (scene_ && scene_->building_)) return;
    if (after) Lifecycle::activateTree(*this);
    else Lifecycle::deactivateTree(*this);
}

namespace {
std::atomic<std::uint64_t> anyTransformChange{0};
// Stamps for world versions and subtree versions: unique and growing.
std::atomic<std::uint64_t> stamps{0};
// fetch_add returns the old value, so the first stamp is 1 and differs from the 0 of a node never
// stamped. Relaxed order is enough for unique numbers.
std::uint64_t nextStamp() { return stamps.fetch_add(1, std::memory_order_relaxed) + 1; }
} // namespace

void SceneNode::markTransformChanged() {
    anyTransformChange.fetch_add(1, std::memory_order_relaxed);
    markWorldStale();
    touchSubtree();
}

void SceneNode::markWorldStale() {
    // A stale node's descendants are stale already, so a run of changes costs little.
    if (world_.stale) return;
    // Stopping early is sound only because world() refreshes every ancestor first: a fresh node
    // never sits below a stale one.
    world_.stale = true;
    for (auto& ch : children_) ch->markWorldStale();
}

void SceneNode::touchSubtree() {
    // One stamp serves the whole chain to the root; siblings and descendants keep theirs.
    const std::uint64_t stamp = nextStamp();
    for (SceneNode* n = this; n; n = n->parent_) n->subtreeVersion_ = stamp;
}

const SceneNode::WorldCache& SceneNode::world() const {
    if (!world_.stale) return world_;
    // Translation * rotation * scale, written out: the products with the identity's zeros and
    // ones leave these same numbers.
    const glm::mat3 turn = glm::mat3_cast(localRotation_);
    const Mat4 local(Vec4(turn[0] * localScale_.x, 0.0f), Vec4(turn[1] * localScale_.y, 0.0f),
                     Vec4(turn[2] * localScale_.z, 0.0f), Vec4(localPosition_, 1.0f));
    if (parent_) {
        const WorldCache& up = parent_->world();
        world_.matrix = up.matrix * local;
        world_.rotation = up.rotation * localRotation_;
        // Scales multiply axis by axis, so the shear of a rotated child under unequal parent
        // scales shows in the matrix but not here.
        world_.scale = up.scale * localScale_;
    } else {
        world_.matrix = local;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    // Stamped on recomputing, not on changing: three setter calls before one read give one new
    // version.
    world_.version = nextStamp();
    world_.stale = false;
    world_.inverseStale = true;
    return world_;
}

std::uint64_t SceneNode::anyTransformVersion() { return anyTransformChange.load(std::memory_order_relaxed); }

// Goes through world() because a pending change gets its new version only there.
std::uint64_t SceneNode::transformVersion() const { return world().version; }

void SceneNode::setLocalPosition(const Vec3& p) { localPosition_ = p; markTransformChanged(); }
// Normalized because mat3_cast expects a unit quaternion; another length would distort the matrix.
void SceneNode::setLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); markTransformChanged(); }
void SceneNode::setLocalScale(const Vec3& s) { localScale_ = s; markTransformChanged(); }
Vec3 SceneNode::localEulerAngles() const { return eulerFromQuat(localRotation_); }
void SceneNode::setLocalEulerAngles(const Vec3& d) { setLocalRotation(quatFromEuler(d)); }

const Mat4& SceneNode::localToWorld() const { return world().matrix; }
const Mat4& SceneNode::worldToLocal() const {
    // Must run before the test below, since recomputing the matrix is what sets inverseStale.
    world();
    if (world_.inverseStale) {
        world_.inverse = glm::inverse(world_.matrix);
        world_.inverseStale = false;
    }
    return world_.inverse;
}

Vec3 SceneNode::position() const {
    // Uses the parent's matrix alone, so this node's own matrix need not be rebuilt.
    return parent_ ? Vec3(parent_->localToWorld() * Vec4(localPosition_, 1.0f)) : localPosition_;
}
void SceneNode::setPosition(const Vec3& p) {
    // With an unrotated parent at x 10 and scale 2, world x 14 becomes local x 2.
    setLocalPosition(parent_ ? Vec3(parent_->worldToLocal() * Vec4(p, 1.0f)) : p);
}
Quat SceneNode::rotation() const { return world().rotation; }
void SceneNode::setRotation(const Quat& q) {
    // Solves world = parent * local for local, so the inverse must stand on the left.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
Vec3 SceneNode::eulerAngles() const { return eulerFromQuat(rotation()); }
void SceneNode::setEulerAngles(const Vec3& d) { setRotation(quatFromEuler(d)); }
Vec3 SceneNode::lossyScale() const { return world().scale; }
Vec3 SceneNode::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 SceneNode::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 SceneNode::up() const { return rotation() * Vec3(0, 1, 0); }
Vec3 SceneNode::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1.0f)); }
Vec3 SceneNode::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

void SceneNode::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set before activation, so that the component can already reach its node and scene.
    raw->node_ = this;
    components_.push_back(std::move(c));
    touchSubtree();
    if (activeInHierarchy() && !destroying_ && !(scene_ && scene_->building_)) Lifecycle::activateComponent(*raw);
}

Component* SceneNode::addComponent(const ClassInfo& cls) {
    if (!cls.factory) return nullptr;
    auto c = cls.factory();
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

Component* SceneNode::getComponent(std::string_view className) const {
    const ClassInfo* wanted = Registry::find(className);
    if (!wanted) return nullptr;
    for (auto& c : components_) {
        // Components of unregistered classes are skipped, and among several matches the one
        // attached first wins.
        const ClassInfo* info = c->classInfo();
        if (info && info->isA(*wanted)) return c.get();
    }
    return nullptr;
}

// Empty parts and "." are skipped, so "/a//b/" finds the same node as "a/b", still starting from
// this node. An empty path gives the node itself, ".." above the root gives nullptr, and among
// children of equal name the first is taken.
SceneNode* SceneNode::find(std::string_view relativePath) const {
    const SceneNode* cur = this;
    while (!relativePath.empty()) {
        auto slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        // The last part needs its own case: npos + 1 wraps to 0, which would restart the same path
        // forever.
        relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const SceneNode* next = nullptr;
        for (auto& ch : cur->children_)
            if (ch->name == part) { next = ch.get(); break; }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneNode*>(cur);
}

std::string SceneNode::path() const {
    std::string p = "/" + name;
    for (const SceneNode* n = parent_; n; n = n->parent_) p = "/" + n->name + p;
    return p;
}

} // namespace rv
