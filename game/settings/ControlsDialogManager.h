#pragma once
// The control-scheme dialog of the level scenes: on the first level start it stops game time
// until the player picks arrows, the steering wheel or tilting; answered once, never again.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class ControlsDialogManager : public rv::Behaviour {
public:
    rv::Ref<rv::SceneNode> controlsDialog;
    /// The tilt choice and its label: switched off, saying why, where tilt cannot work.
    rv::Ref<rv::UiButton> accelerometerButton;
    rv::Ref<rv::UiText> accelerometerLabel;

    void awake() override;
    /// Holds time at 0 again while unanswered: the level's fader sets time scale 1 when it
    /// uncovers the scene, and its awake may run after this one.
    void start() override;

    void selectArrows();
    void selectSteeringWheel();
    void selectAccelerometer();

private:
    void choose(bool tilt, bool wheel, int controlType);
};

} // namespace rv::game
