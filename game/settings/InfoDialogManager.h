#pragma once
// A notice shown until the player closes it once.
#include "engine/core/Behaviour.h"

namespace rv::game {

class InfoDialogManager : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> infoDialog;

    void awake() override;
    void closeInfoDialog();
};

} // namespace rv::game
