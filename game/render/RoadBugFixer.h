#pragma once
// Shows the alternative road model and hides the standard one, on every device.
#include "engine/core/Behaviour.h"

namespace rv::game {

class RoadBugFixer : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> roadStandard;
    rv::Ref<rv::SceneNode> roadMali400;

    void awake() override;
};

} // namespace rv::game
