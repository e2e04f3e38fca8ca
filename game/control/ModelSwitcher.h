#pragma once
// Swaps the truck's exterior model for its cabin interior while the camera is in the
// driver's seat.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"

namespace rv::game {

class ModelSwitcher : public Behaviour {
public:
    static Ref<ModelSwitcher> instance;

    Ref<Component> truckRenderer;  ///< draws the truck's exterior
    Ref<SceneNode> cabinObject;    ///< the cabin interior model

    /// Exterior drawn, cabin hidden.
    void TruckView();
    /// Exterior not drawn, cabin shown.
    void CabinView();

    void awake() override;
};

} // namespace rv::game
