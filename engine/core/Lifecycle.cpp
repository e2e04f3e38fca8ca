/*
 * Walks node trees to switch components on and off and to tear them down, calling awake, onEnable,
 * onDisable and onDestroy on the way. The tree walks hand each component to activateComponent or
 * deactivateComponent, which keep its flags, the engine's active and live lists and the hooks in
 * step. Hooks may change or destroy what is being walked, so the walks hold weak Refs and check
 * them afterwards.
 */
#include "engine/core/Lifecycle.h"

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace rv {

// Each flag is set before its hook runs, so a hook that re-enters here does not start the same
// hook twice. A disabled component still gets awake, but no onEnable.
void Lifecycle::activateComponent(Component& c) {
    if (c.destroying_) return;
    Ref<Component> self(&c);
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
        // The Ref is tested first because awake may have freed `c`, and then even reading its node
        // would be invalid.
        if (!self || !c.node().activeInHierarchy()) return;  // awake may deactivate or destroy
    }
    if (c.enabled_ && !c.enabledActive_) {
        c.enabledActive_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(&c)) engine().registerActive(*b);
        engine().registerLive(c);
        c.onEnable();
    }
}

void Lifecycle::deactivateComponent(Component& c) {
    if (c.enabledActive_) {
        c.enabledActive_ = false;
        if (auto* b = dynamic_cast<Behaviour*>(&c)) engine().unregisterActive(*b);
        engine().unregisterLive(c);
        c.onDisable();
    }
}

void Lifecycle::activateTree(SceneNode& node) {
    Ref<SceneNode> self(&node);
    // Indexes against a fresh size() on each pass, since a hook that adds a component can
    // reallocate the vector and invalidate iterators.
    for (std::size_t i = 0; i < node.components_.size(); ++i) {
        activateComponent(*node.components_[i]);
        if (!self || !node.activeInHierarchy()) return;
    }
    for (std::size_t i = 0; i < node.children_.size(); ++i) {
        SceneNode& child = *node.children_[i];
        if (child.activeSelf_) activateTree(child);
        if (!self || !node.activeInHierarchy()) return;
    }
}

void Lifecycle::deactivateTree(SceneNode& node) {
    Ref<SceneNode> self(&node);
    for (std::size_t i = 0; i < node.components_.size(); ++i) {
        Component& c = *node.components_[i];
        if (auto* b = dynamic_cast<Behaviour*>(&c)) b->stopAllRoutines();
        deactivateComponent(c);
        if (!self) return;
    }
    for (std::size_t i = 0; i < node.children_.size(); ++i) {
        SceneNode& child = *node.children_[i];
        if (child.activeSelf_) deactivateTree(child);
        if (!self) return;
    }
}

void Lifecycle::destroyNode(SceneNode& node) {
    if (node.destroying_) return;
    // Hooks first, for the whole subtree, then the memory.
    std::vector<SceneNode*> order;
    // Marks the whole subtree before any hook runs, so a nested destroyNode on one of its nodes
    // returns at once. The stack takes the last child first: a node with children A and B gives
    // node, B, A.
    std::vector<SceneNode*> stack{&node};
    while (!stack.empty()) {
        SceneNode* n = stack.back();
        stack.pop_back();
        n->destroying_ = true;
        order.push_back(n);
        for (auto& ch : n->children_) stack.push_back(ch.get());
    }
    std::vector<Ref<Component>> comps;
    for (SceneNode* n : order)
        for (auto& c : n->components_) comps.emplace_back(c.get());
    for (auto& ref : comps) {
        if (Component* c = ref.get()) {
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->stopAllRoutines();
            deactivateComponent(*c);
        }
    }
    // A second pass, so onDisable has run across the subtree before the first onDestroy.
    // Components that never awoke get no onDestroy.
    for (auto& ref : comps) {
        if (Component* c = ref.get()) {
            c->destroying_ = true;
            if (c->awoken_) c->onDestroy();
        }
    }
    // Detach from the parent or the scene; the unique_ptr frees the subtree.
    std::unique_ptr<SceneNode> owned;
    auto take = [&](std::vector<std::unique_ptr<SceneNode>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &node; });
        if (it != list.end()) {
            // Ownership moves out before the erase, so the nodes are freed only at owned.reset(),
            // once the list no longer holds them.
            owned = std::move(*it);
            list.erase(it);
        }
    };
    if (node.parent_) {
        take(node.parent_->children_);
        node.parent_->touchSubtree();
    } else if (node.scene_) {
        take(node.scene_->roots_);
    }
    owned.reset();
}

void Lifecycle::destroyComponent(Component& c) {
    if (c.destroying_) return;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->stopAllRoutines();
    deactivateComponent(c);
    c.destroying_ = true;
    if (c.awoken_) c.onDestroy();
    // Fetched while `c` is still alive, because the node is needed after the erase frees the
    // component.
    SceneNode& node = c.node();
    auto& list = node.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it);  // `c` is gone from here on
    node.touchSubtree();
}

} // namespace rv
