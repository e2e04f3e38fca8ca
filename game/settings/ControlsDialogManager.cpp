/*
 * Freezes the level through the engine's global time scale until a control scheme is picked, and
 * remembers the answer in the preferences. awake and start read the stored answer; the three
 * select methods pass their scheme to choose, which applies it, stores it and lets time run.
 */
#include "game/settings/ControlsDialogManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/vehicle/VehicleControlSettings.h"

namespace rv::game {

void ControlsDialogManager::awake() {
    SceneNode* dialog = controlsDialog.get();
    // A missing entry reads as 0 and so counts as unanswered.
    if (engine().prefs().getInt(keys::ControlsDialog, 0) == 1) {
        if (dialog) dialog->setActive(false);
        engine().time.timeScale = 1;
    } else {
        engine().time.timeScale = 0;  // the level stands still until a scheme is chosen
        if (dialog) dialog->setActive(true);
    }
}

// Once answered, this leaves the time scale alone, whatever other scripts have set it to by then.
void ControlsDialogManager::start() {
    if (engine().prefs().getInt(keys::ControlsDialog, 0) != 1) engine().time.timeScale = 0;
}

// Both flags false means arrows. The stored type numbers are separate from the flags: wheel 1,
// tilt 2, arrows 3.
void ControlsDialogManager::choose(bool tilt, bool wheel, int controlType) {
    VehicleControlSettings::get().tiltSteering = tilt;
    VehicleControlSettings::get().wheelSteering = wheel;
    engine().prefs().setInt(keys::ControlsDialog, 1);
    engine().prefs().setInt(keys::ControlType, controlType);
    if (SceneNode* dialog = controlsDialog.get()) dialog->setActive(false);
    engine().time.timeScale = 1;
}

void ControlsDialogManager::selectArrows() { choose(false, false, 3); }
void ControlsDialogManager::selectSteeringWheel() { choose(false, true, 1); }
void ControlsDialogManager::selectAccelerometer() { choose(true, false, 2); }

RV_REFLECT(ControlsDialogManager) {
    c.field("controlsDialog", &ControlsDialogManager::controlsDialog);
    c.op("selectArrows", &ControlsDialogManager::selectArrows);
    c.op("selectSteeringWheel", &ControlsDialogManager::selectSteeringWheel);
    c.op("selectAccelerometer", &ControlsDialogManager::selectAccelerometer);
}

} // namespace rv::game
