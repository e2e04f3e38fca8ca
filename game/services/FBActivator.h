#pragma once
// Starts the social-network SDK and reports the app as active. Switched on by the consent step.
#include "engine/core/Behaviour.h"

namespace rv::game {

class FBActivator : public Behaviour {
public:
    /// Called by the SDK when its initialisation has ended.
    void InitCallback();
    /// Called by the SDK when its screens cover (false) or uncover (true) the game.
    void OnHide(bool isGameShown);

    void awake() override;
};

} // namespace rv::game
