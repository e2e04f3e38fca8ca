#pragma once
// In individual scenes: forwards button presses and animation events to the two persistent sound
// owners, which are not part of those scenes.
#include "engine/core/Behaviour.h"

namespace rv::game {

class SoundManagerInterface : public rv::Behaviour {
public:
    void ButtonClickSound();
    void PickupSound();
    void fadeMainMenuMusic();
};

} // namespace rv::game
