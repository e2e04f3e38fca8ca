/*
 * Hands one contact to the behaviours of a node, in component order, and counts the calls made.
 */
#include "engine/physics/Contacts.h"

#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

#include <vector>

namespace rv {

int sendContact(ContactKind kind, SceneNode& node, SceneNode& other) {
    if (!node.activeInHierarchy()) return 0;
    Ref<SceneNode> self(&node), peer(&other);
    // A hook may add or remove components: walk a snapshot of handles.
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : node.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
    int called = 0;
    for (auto& ref : targets) {
        Behaviour* b = ref.get();
        // An earlier hook in this loop may have destroyed a behaviour or either node, or disabled
        // a later behaviour, so all of this is checked again before each call.
        if (!b || !self || !peer || !b->isActiveAndEnabled()) continue;
        ++called;
        switch (kind) {
        case ContactKind::TriggerEnter: b->onTriggerEnter(other); break;
        case ContactKind::TriggerExit: b->onTriggerExit(other); break;
        case ContactKind::CollisionEnter: b->onCollisionEnter(other); break;
        }
    }
    return called;
}

} // namespace rv
