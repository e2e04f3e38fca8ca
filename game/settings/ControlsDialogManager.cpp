/*
 * Makes the player choose a steering scheme before the level runs. When the stored answer is 1,
 * awake hides the dialog and lets time run; otherwise it freezes time and shows the dialog, and
 * start repeats the freeze. The select methods end in choose, which applies the scheme, stores it
 * and releases time.
 */
#include "game/settings/ControlsDialogManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/vehicle/VehicleControlSettings.h"

namespace rv::game {

void ControlsDialogManager::awake() {
    SceneNode* dialog = controlsDialog.get();
    if (engine().prefs().getInt(keys::ControlsDialog, 0) == 1) {
        if (dialog) dialog->setActive(false);
        engine().time.timeScale = 1;
    } else {
        engine().time.timeScale = 0;  // the level stands still until a scheme is chosen
        if (dialog) dialog->setActive(true);
        const std::string why = engine().device().tiltUnavailable();
        // A non-empty text is the reason tilting cannot work, and it replaces the button's label.
        if (!why.empty()) {
            if (UiButton* b = accelerometerButton.get()) b->interactable = false;
            if (UiText* t = accelerometerLabel.get()) t->text = why;
        }
    }
}

void ControlsDialogManager::start() {
    if (engine().prefs().getInt(keys::ControlsDialog, 0) != 1) engine().time.timeScale = 0;
}

// Sets the live steering flags and the stored control type together, so both describe the same
// scheme. Time restarts even if the dialog reference is empty.
void ControlsDialogManager::choose(bool tilt, bool wheel, int controlType) {
    VehicleControlSettings::get().tiltSteering = tilt;
    VehicleControlSettings::get().wheelSteering = wheel;
    engine().prefs().setInt(keys::ControlsDialog, 1);
    engine().prefs().setInt(keys::ControlType, controlType);
    if (SceneNode* dialog = controlsDialog.get()) dialog->setActive(false);
    engine().time.timeScale = 1;
}

// Arrows have no flag of their own: they are what remains when tilt and wheel are both false.
void ControlsDialogManager::selectArrows() { choose(false, false, 3); }
void ControlsDialogManager::selectSteeringWheel() { choose(false, true, 1); }
void ControlsDialogManager::selectAccelerometer() {
    // A binding left on the button still reaches here: never a scheme that cannot steer.
    if (engine().device().tiltUnavailable().empty()) choose(true, false, 2);
}

RV_REFLECT(ControlsDialogManager) {
    c.field("controlsDialog", &ControlsDialogManager::controlsDialog);
    c.field("accelerometerButton", &ControlsDialogManager::accelerometerButton);
    c.field("accelerometerLabel", &ControlsDialogManager::accelerometerLabel);
    c.op("selectArrows", &ControlsDialogManager::selectArrows);
    c.op("selectSteeringWheel", &ControlsDialogManager::selectSteeringWheel);
    c.op("selectAccelerometer", &ControlsDialogManager::selectAccelerometer);
}

} // namespace rv::game
