#pragma once
// Spins its object about its own z axis at 32 degrees per second of smoothed frame time.
#include "engine/core/Behaviour.h"

namespace rv::game {

class Rotator : public rv::Behaviour {
public:
    static constexpr float kDegreesPerSecond = 32.0f;
    void update() override;
};

} // namespace rv::game
