#pragma once
// On the on-foot character: the boarding zone shows the enter-vehicle control, the house ends the
// level, and gift eggs tell the player that only the vehicle collects them.
#include "engine/core/Behaviour.h"

namespace rv::game {

class CharacterTriggerDetector : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> enterVehicle;

    void onTriggerEnter(rv::SceneNode& other) override;
    void onTriggerExit(rv::SceneNode& other) override;
};

} // namespace rv::game
