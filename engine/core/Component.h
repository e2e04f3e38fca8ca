#pragma once
// Components hang off scene nodes. Engine components (renderers, colliders, UI elements) and
// scripts (behaviours) share this base and its lifecycle.
#include "engine/core/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rv {

class SceneNode;
class Scene;
struct ClassInfo;

class Component : public Object {
public:
    ~Component() override;

    SceneNode& node() const { return *node_; }
    Scene* scene() const;
    /// Registered class of this component (nullptr for unregistered test types).
    const ClassInfo* classInfo() const;
    /// Registered class name, or "" when unregistered.
    std::string_view className() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and on a node that is active in the hierarchy, and awake.
    bool isActiveAndEnabled() const { return enabledActive_; }

    // Lifecycle hooks, called by the engine.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    /// Whether awake has run.
    bool isAwake() const { return awoken_; }

    /// The kind of list the engine keeps this component in while it is active and enabled
    /// (Engine::newLiveKind), or -1 for none.
    virtual int liveKind() const { return -1; }

protected:
    Component() = default;

private:
    friend class SceneNode;
    friend class Engine;
    friend class Lifecycle;
    SceneNode* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledActive_ = false;
    bool destroying_ = false;
    std::size_t liveIndex_ = SIZE_MAX;  // slot in the engine's list of its live kind
    int listedKind_ = -1;               // the kind it is listed under (liveKind() is gone in ~Component)
};

} // namespace rv
