#pragma once
// The gear control of the semi-automatic gearbox: a press toggles drive and reverse on every
// vehicle the player controls now.
#include "engine/core/Behaviour.h"

namespace rv::game {

class GearShifter : public Behaviour {
public:
    void ShiftReverse();
};

} // namespace rv::game
