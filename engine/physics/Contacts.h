#pragma once
// Delivery of contact calls to the behaviours of a node.
#include "engine/physics/PhysicsTypes.h"

namespace rv {

/// Calls the contact hook on every enabled behaviour of `node` when the node is active in the
/// hierarchy; returns how many behaviours were called. An inactive node takes no part.
int sendContact(ContactKind kind, SceneNode& node, SceneNode& other);

} // namespace rv
