#pragma once
// One level scene, several layouts: the map section read at creation moves the truck, the
// character, the checkpoint, the parking zone and the finish onto the markers of that section.
#include "engine/core/Behaviour.h"

namespace rv::game {

class ObjectRelocation : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> truckAndCargo, character, checkpoint1, parking, finish;
    rv::Ref<rv::SceneNode> truckPosition1_1, truckPosition1_2, truckPosition2_1, truckPosition2_2, truckPosition3_1, truckPosition3_2, truckPosition4_1, truckPosition4_2;
    rv::Ref<rv::SceneNode> characterPosition1_1, characterPosition1_2, characterPosition2_1, characterPosition2_2, characterPosition3_1, characterPosition3_2, characterPosition4_1, characterPosition4_2;
    rv::Ref<rv::SceneNode> checkpoint1Position1_1, checkpoint1Position2_1, checkpoint1Position3_1, checkpoint1Position4_1;
    rv::Ref<rv::SceneNode> parkingPosition1_1, parkingPosition1_2, parkingPosition2_1, parkingPosition2_2, parkingPosition3_1, parkingPosition3_2, parkingPosition4_1, parkingPosition4_2;
    rv::Ref<rv::SceneNode> finishPosition1_1, finishPosition1_2, finishPosition2_1, finishPosition2_2, finishPosition3_1, finishPosition3_2, finishPosition4_1, finishPosition4_2;
    int mapSection = 0;

    void awake() override;
};

} // namespace rv::game
