#pragma once
// Shows or hides a node from a button (closing a dialog that has no script of its own).
#include "engine/core/Behaviour.h"

namespace rv::game {

class PanelToggle : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> target;  ///< the node to switch; this node when not set

    void Show();
    void Hide();
};

} // namespace rv::game
