/*
 * Switches the player between the character and the selected vehicle. awake() reads the selection
 * and turns that vehicle off, so the level starts with it idle. driveTruck() and exitFromTruck()
 * mirror each other: each moves the character, the camera offset, the vehicle's working state and
 * the two UI panels. Both choose between truck and red car by selectedVehicle.
 */
#include "game/control/PLayerToCarSwitcher.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/control/ModelSwitcher.h"
#include "game/platform/PrefKeys.h"

namespace rv::game {
namespace {

// The selectedVehicle value that means the red car; any other value means the truck.
constexpr int kBonusCar = 5;

// Controls, engine and low beam go on and off together; an absent vehicle is ignored.
void setWorking(const Ref<VehicleController>& ref, bool state) {
    if (VehicleController* v = ref.get()) {
        v->controlEnabled = state;
        v->engineOn = state;
        v->lowBeamOn = state;
    }
}

void setShown(const Ref<SceneNode>& ref, bool on) {
    if (SceneNode* n = ref.get()) n->setActive(on);
}

} // namespace

void PLayerToCarSwitcher::awake() {
    selectedVehicle = engine().prefs().getInt(keys::SelectedVehicle);
    if (selectedVehicle == kBonusCar) {
        setShown(truckWB, false);
        RedCarWorking(false);
    } else {
        TruckWorking(false);
    }
}

void PLayerToCarSwitcher::TruckWorking(bool state) { setWorking(truckController, state); }
void PLayerToCarSwitcher::RedCarWorking(bool state) { setWorking(redCarController, state); }

// Serves the red car too, despite its name.
void PLayerToCarSwitcher::driveTruck() {
    if (ChaseCamera* cam = chaseCamera.get()) {
        cam->viewMode = ChaseCamera::Chase;
        cam->SnapBehind();
    }
    // Clears the on-foot offset that exitFromTruck() gives this node.
    if (SceneNode* camNode = cameraSettings.get()) camNode->setLocalPosition({0, 0, 0});
    SceneNode* ch = character.get();
    bool bonus = selectedVehicle == kBonusCar;
    SceneNode* seat = bonus ? getOutPositionRedCar.get() : getOutPositionTruck.get();
    // As a child of the get-out point, the hidden character travels with the vehicle.
    if (ch && seat) ch->setParent(seat, true);
    if (bonus) RedCarWorking(true);
    else TruckWorking(true);
    if (ch) {
        // Zero offset and identity rotation (w comes first) are relative to the parent, so this
        // must follow setParent().
        ch->setLocalPosition({0, 0, 0});
        ch->setLocalRotation(Quat(1, 0, 0, 0));
        ch->setActive(false);
    }
    setShown(characterUI, false);
    setShown(truckUI, true);
}

void PLayerToCarSwitcher::exitFromTruck() {
    // The player may leave from the cabin view, so the exterior has to be brought back.
    if (ModelSwitcher::instance) ModelSwitcher::instance->TruckView();
    SceneNode* ch = character.get();
    // Detached first, so the character no longer follows a vehicle that rolls on.
    if (ch) ch->setParent(nullptr, true);
    bool bonus = selectedVehicle == kBonusCar;
    SceneNode* exitPoint = bonus ? getOutPositionRedCar.get() : getOutPositionTruck.get();
    if (ch && exitPoint) {
        ch->setPosition(exitPoint->position());
        ch->setRotation(exitPoint->rotation());
    }
    // A vehicle still moving is left running and rolls on; "below" is strict.
    if (bonus) {
        // The limits differ: at 6 km/h the red car is switched off but the truck keeps running. A
        // vehicle left running also keeps its controlEnabled flag.
        if (redCarController && redCarController->currentSpeed < kRedCarKeepRunningKmh) RedCarWorking(false);
    } else {
        if (truckController && truckController->currentSpeed < kTruckKeepRunningKmh) TruckWorking(false);
    }
    if (ch) {
        // Keeps only the heading copied from the get-out point, so the character stands upright
        // even if the vehicle is tilted.
        ch->setEulerAngles({0, ch->eulerAngles().y, 0});
        ch->setActive(true);
    }
    if (ChaseCamera* cam = chaseCamera.get()) cam->viewMode = ChaseCamera::OnFoot;
    if (SceneNode* camNode = cameraSettings.get()) camNode->setLocalPosition({0, 1.25f, -0.7f});
    setShown(characterUI, true);
    setShown(truckUI, false);
}

RV_REFLECT(PLayerToCarSwitcher) {
    c.field("truckController", &PLayerToCarSwitcher::truckController);
    c.field("redCarController", &PLayerToCarSwitcher::redCarController);
    c.field("chaseCamera", &PLayerToCarSwitcher::chaseCamera);
    c.field("cameraSettings", &PLayerToCarSwitcher::cameraSettings);
    c.field("character", &PLayerToCarSwitcher::character);
    c.field("getOutPositionTruck", &PLayerToCarSwitcher::getOutPositionTruck);
    c.field("getOutPositionRedCar", &PLayerToCarSwitcher::getOutPositionRedCar);
    c.field("truckWB", &PLayerToCarSwitcher::truckWB);
    c.field("truckUI", &PLayerToCarSwitcher::truckUI);
    c.field("characterUI", &PLayerToCarSwitcher::characterUI);
    c.field("selectedVehicle", &PLayerToCarSwitcher::selectedVehicle);
    c.op("driveTruck", &PLayerToCarSwitcher::driveTruck);
    c.op("exitFromTruck", &PLayerToCarSwitcher::exitFromTruck);
    c.op("TruckWorking", &PLayerToCarSwitcher::TruckWorking);
    c.op("RedCarWorking", &PLayerToCarSwitcher::RedCarWorking);
}

} // namespace rv::game
