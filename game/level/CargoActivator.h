#pragma once
// On a level's first frame: switch on the selected truck's cargo, or swap the truck for the bonus
// car; tell the lives which vehicle is driven.
#include "engine/core/Behaviour.h"

namespace rv::game {

class CargoActivator : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> Cargo0, Cargo1, Cargo2, Cargo3, Cargo4;
    rv::Ref<rv::SceneNode> Cargo0Static, Cargo1Static, Cargo2Static, Cargo3Static, Cargo4Static;
    rv::Ref<rv::SceneNode> maintruck;
    rv::Ref<rv::SceneNode> raceCar;
    int pickedCargo = 1;

    void start() override;
};

} // namespace rv::game
