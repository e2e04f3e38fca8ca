#pragma once
// On objects the cargo must not hit: a hit by cargo costs a life.
#include "engine/core/Behaviour.h"

namespace rv::game {

class CargoCollisionDetector : public rv::Behaviour {
public:
    void onCollisionEnter(rv::SceneNode& other) override;
};

} // namespace rv::game
