#pragma once
// Shows the alternative road model and hides the standard one, on every device.
#include "engine/core/Behaviour.h"

namespace rv::game {

// The name is the one scene files use, though it fixes no bug of ours: keep it.
class RoadBugFixer : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> roadStandard;
    rv::Ref<rv::SceneNode> roadMali400;

    void awake() override;
};

} // namespace rv::game
