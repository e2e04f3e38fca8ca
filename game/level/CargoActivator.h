#pragma once
// On a level's first frame: switch on the selected truck's cargo (and let the truck drive as that
// truck of the garage), or swap the truck for the bonus car; tell the lives which vehicle is
// driven. Counts the pieces of the active cargo still on the truck.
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

    /// Pieces (children tagged "Cargo") of the selected truck's cargo; 0 for the bonus car.
    int cargoPieces() const;
    /// Those of them still on the truck: centre above the top of the truck's body and inside
    /// its outline, in the truck's own space (so a leaning or sliding piece still counts).
    int cargoOnBoard() const;
    /// The node of the selected truck's cargo (its pieces are the children), or null.
    rv::SceneNode* activeCargo() const;
};

} // namespace rv::game
