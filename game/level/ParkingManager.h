#pragma once
// The car-transport level: three cars driven one after another onto the trailer, with the camera,
// the spots, the ramp planks and the status label following along; the third car finishes.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"
#include "game/vehicle/ChaseCamera.h"

namespace rv::game {

class ParkingManager : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> car1, car2, car3;
    rv::Ref<ChaseCamera> camera;  ///< the level's chase camera
    rv::Ref<rv::SceneNode> planks1, planks2;
    rv::Ref<rv::SceneNode> parkPosition1, parkPosition2, parkPosition3;
    rv::Ref<rv::UiText> infoText;

    void awake() override;

    void ParkedCar1();
    void ParkedCar2();
    void ParkedCar3();
    void ActivateCar2();
    void ActivateCar3();

    rv::Routine hideStatusText();
    rv::Routine ParkedCarEnum1();
    rv::Routine ParkedCarEnum2();
    rv::Routine ParkedCarEnum3();

    /// Car `k` (0..2) reached its spot: the sound, the spot goes, then after the praise the next
    /// car takes over (the third finishes the level).
    void parked(int k);
    /// Car `k` (1..2) takes over from the one before it.
    void activate(int k);

private:
    rv::Routine praiseThenNext(int k);
    void follow(const rv::Ref<rv::SceneNode>& car);
    void setInfo(const char* text);
};

} // namespace rv::game
