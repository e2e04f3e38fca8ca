#pragma once
// Activation, deactivation and destruction of nodes and components, with their hooks in the
// documented order. Internal to the engine.
#include "engine/core/SceneNode.h"

namespace rv {

class Lifecycle {
public:
    /// The subtree became active in the hierarchy: awake (once) and enable its components.
    static void activateTree(SceneNode& node);
    /// The subtree stopped being active: disable its components and stop their routines.
    static void deactivateTree(SceneNode& node);
    static void activateComponent(Component& c);
    static void deactivateComponent(Component& c);
    /// Runs onDisable/onDestroy for the subtree and frees it.
    static void destroyNode(SceneNode& node);
    static void destroyComponent(Component& c);
};

} // namespace rv
