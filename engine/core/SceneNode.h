#pragma once
// A node of a scene: name, tag, active flag, transform, children and components.
// The world transform is cached: a change of a local transform or of the parent marks the node
// and its subtree stale (stopping at nodes already stale), and it is recomputed when read.
// Scene nodes are used on the engine's thread only, so the cache needs no lock.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace rv {

class Scene;
struct ClassInfo;

class SceneNode : public Object {
public:
    explicit SceneNode(std::string name = "Node");
    ~SceneNode() override;

    std::string name;
    std::string tag = "Untagged";

    Scene* scene() const { return scene_; }
    SceneNode* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneNode>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    SceneNode* child(std::size_t i) const { return children_[i].get(); }

    /// Creates a child node (active), at the end of the children.
    SceneNode* createChild(std::string childName);
    /// Moves this node under another parent (nullptr: a root of its scene).
    void setParent(SceneNode* newParent, bool worldPositionStays = true);

    // Activation.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    // Transform: local values relative to the parent; world values derived.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(const Vec3& degrees);
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const;
    void setEulerAngles(const Vec3& degrees);
    Vec3 lossyScale() const;
    /// The world matrix, kept until this node's or an ancestor's transform changes (a reference
    /// into the node: copy it to keep a value across changes).
    const Mat4& localToWorld() const;
    /// Its inverse, kept the same way.
    const Mat4& worldToLocal() const;
    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    /// Grows with every change of this node's or an ancestor's transform.
    std::uint64_t transformVersion() const;
    /// Grows with every change of any node's transform: equal twice, nothing has moved between.
    static std::uint64_t anyTransformVersion();
    /// Grows with every change below this node or of the node itself: a transform, a child or
    /// component added or removed, a node moved in or out, activation, a component switched on
    /// or off. Equal twice, the
    /// subtree's contents and local transforms are as they were (a move of an ancestor is seen in
    /// transformVersion instead).
    std::uint64_t subtreeVersion() const { return subtreeVersion_; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    /// Adds a component of a registered class; nullptr when the class has no factory.
    Component* addComponent(const ClassInfo& cls);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// First component whose registered class is `className` or derives from it.
    Component* getComponent(std::string_view className) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        collectInChildren(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        for (const SceneNode* n = this; n; n = n->parent_)
            if (auto* t = n->getComponent<T>()) return t;
        return nullptr;
    }

    /// Descendant by relative path "a/b/c", or nullptr.
    SceneNode* find(std::string_view relativePath) const;
    /// Absolute path from the scene root, "/Root/Child".
    std::string path() const;

private:
    // Below an active node a child is active in the hierarchy exactly when it is active itself:
    // the walk tests each node's own flag instead of climbing to the root from every node.
    template <class T> void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf()) ch->collectInChildren<T>(out, includeInactive);
    }

    friend class Scene;
    friend class Component;  // switching one on or off touches its subtree version
    friend class Lifecycle;
    friend class Engine;
    friend class SceneManager;
    void attach(std::unique_ptr<Component> c);
    void markTransformChanged();
    void markWorldStale();
    /// Records a change of this node's subtree on it and its ancestors.
    void touchSubtree();

    struct WorldCache {
        Mat4 matrix{1.0f};
        Mat4 inverse{1.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0f};
        std::uint64_t version = 0;
        bool stale = true;         // stale: so is every descendant's
        bool inverseStale = true;
    };
    const WorldCache& world() const;

    Scene* scene_ = nullptr;
    SceneNode* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneNode>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};
    std::uint64_t subtreeVersion_ = 0;
    mutable WorldCache world_;
};

} // namespace rv
