/*
 * Reads the touch controls and the tilt sensor each update and writes the result to the player's
 * vehicles. On awake it either gathers the vehicles, loads the saved steering scheme and shows
 * matching controls, or, when mobile controls are off, hides the controls and disables itself. The
 * steering scheme lives in two flags of the shared VehicleControlSettings, which several methods
 * here change. Changing those flags does not change what is on screen until UIButtonsChanger runs.
 */
#include "game/control/MobileButtons.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/device/Device.h"
#include "engine/prefs/PrefStore.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/platform/PrefKeys.h"
#include "game/vehicle/VehicleControlSettings.h"
#include "game/vehicle/VehicleEvents.h"

#include <algorithm>

namespace rv::game {
namespace {

// Accepts a scene node or a component, for which its node is switched; an empty reference is
// ignored, so a panel may lack some controls.
template <class T>
void show(const Ref<T>& control, bool on) {
    if (T* c = control.get()) {
        if constexpr (std::is_same_v<T, SceneNode>) c->setActive(on);
        else c->node().setActive(on);
    }
}

// False for an empty reference, and also for a control that is hidden because a parent is.
template <class T>
bool shownInHierarchy(const Ref<T>& control) {
    T* c = control.get();
    return c && c->node().activeInHierarchy();
}

} // namespace

void MobileButtons::awake() {
    // A player vehicle switched on after the panel was created must still get its input.
    vehicleEvents().playerVehicleEnabled.subscribe(*this, [this](VehicleController&) {
        if (node().activeInHierarchy()) GetVehicles();
    });
    // The order matters: the saved scheme sets the steering flags, and UIButtonsChanger then reads
    // them to choose the controls.
    if (VehicleControlSettings::get().mobileControls) {
        GetVehicles();
        GetControlTypeFromPrefs();
        UIButtonsChanger();
        return;
    }
    show(gasButton, false);
    show(leftButton, false);
    show(rightButton, false);
    show(brakeButton, false);
    show(steeringWheel, false);
    show(handbrakeButton, false);
    show(NOSButton, false);
    show(gearButton, false);
    setEnabled(false);
}

// Rebuilds the list from scratch, so calling it again for each newly enabled vehicle adds no
// duplicates.
void MobileButtons::GetVehicles() {
    carControllers.clear();
    for (VehicleController* v : engine().findObjectsOfType<VehicleController>()) carControllers.emplace_back(v);
}

// Applies the saved steering scheme and gear mode to the shared settings. The saved numbers differ
// from those ChangeController takes: here 1 is the wheel and 2 is tilt, there 1 is tilt and 2 is
// the wheel.
void MobileButtons::GetControlTypeFromPrefs() {
    auto& settings = VehicleControlSettings::get();
    controlType = engine().prefs().getInt(keys::ControlType);
    switch (controlType) {
    case 0:
    case 3: settings.tiltSteering = false, settings.wheelSteering = false; break;
    case 1: settings.tiltSteering = false, settings.wheelSteering = true; break;
    case 2:
        // Tilt kept from a device (or an https visit) where it worked: on one without it the
        // arrows steer instead, or the truck could not be steered at all.
        if (engine().device().tiltUnavailable().empty()) settings.tiltSteering = true, settings.wheelSteering = false;
        else settings.tiltSteering = false, settings.wheelSteering = false;
        break;
    default: break;  // an unknown scheme leaves the settings as they were
    }
    // Gear mode 1 shows the gear button and turns automatic reverse off; any other value does the
    // opposite, so one of the two ways to reverse is selected.
    if (engine().prefs().getInt(keys::GearMode) == 1) {
        show(gearButton, true);
        settings.automaticReverse = false;
    } else {
        show(gearButton, false);
        settings.automaticReverse = true;
    }
}

// Makes the visible steering controls match the flags: the wheel alone, nothing for tilt, or the
// two arrows when neither flag is set. It also clears the tilt flag if both are set, so the second
// block cannot undo the first.
void MobileButtons::UIButtonsChanger() {
    auto& settings = VehicleControlSettings::get();
    // The wheel wins when both flags are set.
    if (settings.wheelSteering) {
        if (settings.tiltSteering) settings.tiltSteering = false;
        if (steeringWheel && !shownInHierarchy(steeringWheel)) show(steeringWheel, true);
        show(leftButton, false);
        show(rightButton, false);
    }
    if (settings.tiltSteering) {
        if (settings.wheelSteering) settings.wheelSteering = false;
        show(steeringWheel, false);
        show(leftButton, false);
        show(rightButton, false);
    }
    if (!settings.wheelSteering && !settings.tiltSteering) {
        if (shownInHierarchy(steeringWheel)) show(steeringWheel, false);
        show(leftButton, true);
        show(rightButton, true);
    }
}

// Polls the button as well as reading it; a missing button counts as not pressed.
float MobileButtons::GetInput(TouchButton* button) { return button ? button->refresh() : 0.0f; }

void MobileButtons::ChangeCamera() {
    if (auto* cam = engine().findObjectOfType<ChaseCamera>()) cam->NextView();
}

// Sets the flags for this session's steering only: the choice is not written to the preferences,
// and controlType keeps its old value. An unknown index changes nothing.
void MobileButtons::ChangeController(int index) {
    auto& settings = VehicleControlSettings::get();
    switch (index) {
    case 0: settings.tiltSteering = false, settings.wheelSteering = false; break;
    case 1: settings.tiltSteering = true, settings.wheelSteering = false; break;
    case 2: settings.tiltSteering = false, settings.wheelSteering = true; break;
    default: break;
    }
}

void MobileButtons::update() {
    const auto& settings = VehicleControlSettings::get();
    gasInput = GetInput(gasButton.get());
    brakeInput = GetInput(brakeButton.get());
    leftInput = GetInput(leftButton.get());
    rightInput = GetInput(rightButton.get());
    // Without a wheel the last value stays as it was, unlike the buttons, which fall back to 0.
    if (TouchWheel* wheel = steeringWheel.get()) steeringWheelInput = wheel->value;
    // Reset to 0 when tilt is not selected, so an old reading cannot keep steering.
    gyroInput = settings.tiltSteering ? engine().device().acceleration().x * settings.tiltSensitivity : 0.0f;
    handbrakeInput = GetInput(handbrakeButton.get());
    // Boost is a factor whose resting value is 1: input 0 gives 1, 0.6 gives 1.5 and a full press
    // gives 2.5. Inputs up to 0.4 have no effect.
    NOSInput = std::clamp(GetInput(NOSButton.get()) * 2.5f, 1.0f, 2.5f);
    for (auto& ref : carControllers) {
        VehicleController* v = ref.get();
        // Passes over vehicles that are gone, not under control or driven by the AI, leaving their
        // inputs untouched.
        if (!v || !v->controlEnabled || v->aiDriven) continue;
        v->throttle = gasInput;
        v->brake = brakeInput;
        // All steering sources are added together, so unused ones must read 0; pressing both
        // arrows fully cancels out.
        v->steer = gyroInput + (steeringWheelInput + (rightInput - leftInput));  // not clamped
        v->handbrake = handbrakeInput;
        v->boost = NOSInput;
    }
}

RV_REFLECT(MobileButtons) {
    c.field("carControllers", &MobileButtons::carControllers);
    c.field("gasButton", &MobileButtons::gasButton);
    c.field("brakeButton", &MobileButtons::brakeButton);
    c.field("leftButton", &MobileButtons::leftButton);
    c.field("rightButton", &MobileButtons::rightButton);
    c.field("steeringWheel", &MobileButtons::steeringWheel);
    c.field("handbrakeButton", &MobileButtons::handbrakeButton);
    c.field("NOSButton", &MobileButtons::NOSButton);
    c.field("gearButton", &MobileButtons::gearButton);
    c.field("gasInput", &MobileButtons::gasInput);
    c.field("brakeInput", &MobileButtons::brakeInput);
    c.field("leftInput", &MobileButtons::leftInput);
    c.field("rightInput", &MobileButtons::rightInput);
    c.field("steeringWheelInput", &MobileButtons::steeringWheelInput);
    c.field("handbrakeInput", &MobileButtons::handbrakeInput);
    c.field("NOSInput", &MobileButtons::NOSInput);
    c.field("gyroInput", &MobileButtons::gyroInput);
    c.field("controlType", &MobileButtons::controlType);
    // These operations are registered by name, so renaming a method here must keep the string that
    // callers look up.
    c.op("GetVehicles", &MobileButtons::GetVehicles);
    c.op("GetControlTypeFromPrefs", &MobileButtons::GetControlTypeFromPrefs);
    c.op("UIButtonsChanger", &MobileButtons::UIButtonsChanger);
    c.op("ChangeCamera", &MobileButtons::ChangeCamera);
    c.op("ChangeController", &MobileButtons::ChangeController);
}

} // namespace rv::game
