#pragma once
// The level's driving panel: turns pedals, arrows, the steering wheel, handbrake, boost and
// the device tilt into the input channels of every vehicle under the player's control, once
// per frame; applies the saved steering scheme and gearbox mode; offers the camera button.
#include "engine/core/Behaviour.h"
#include "engine/core/SceneNode.h"
#include "game/vehicle/TouchButton.h"
#include "game/vehicle/TouchWheel.h"
#include "game/vehicle/VehicleController.h"

#include <vector>

namespace rv::game {

class MobileButtons : public Behaviour {
public:
    std::vector<Ref<VehicleController>> carControllers;
    Ref<TouchButton> gasButton;
    Ref<TouchButton> brakeButton;
    Ref<TouchButton> leftButton;
    Ref<TouchButton> rightButton;
    Ref<TouchWheel> steeringWheel;
    Ref<TouchButton> handbrakeButton;
    Ref<TouchButton> NOSButton;
    Ref<SceneNode> gearButton;
    float gasInput = 0;
    float brakeInput = 0;
    float leftInput = 0;
    float rightInput = 0;
    float steeringWheelInput = 0;
    float handbrakeInput = 0;
    float NOSInput = 1;
    float gyroInput = 0;
    int controlType = 0;

    /// carControllers = every live VehicleController of the scene.
    void GetVehicles();
    /// Applies "ControlType" and "GearMode" to the shared vehicle settings.
    void GetControlTypeFromPrefs();
    /// Shows the steering controls that match the shared settings' steering flags.
    void UIButtonsChanger();
    /// 0 for an absent button, else its value.
    float GetInput(TouchButton* button);
    /// Next camera view, when the scene has a chase camera.
    void ChangeCamera();
    /// Sets the steering flags only: 0 arrows, 1 tilt, 2 wheel (not the "ControlType" codes).
    void ChangeController(int index);

    void awake() override;
    void update() override;
};

} // namespace rv::game
