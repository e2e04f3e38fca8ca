/*
 * After each frame's updates, reads the vehicle the chase camera follows and writes its speed,
 * drive state and cargo count into the texts that are set. The vehicle and the cargo script are
 * looked up anew every frame, so a change of vehicle shows at once.
 */
#include "game/level/DrivingInstruments.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/level/CargoActivator.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleControlSettings.h"
#include "game/vehicle/VehicleController.h"

#include <cmath>

namespace rv::game {

rv::Ref<DrivingInstruments> DrivingInstruments::instance;

void DrivingInstruments::awake() { instance = this; }

void DrivingInstruments::onDestroy() {
    // A newer instance may have registered already; only the registered one clears the pointer.
    if (instance.get() == this) instance = nullptr;
}

std::string DrivingInstruments::driveState(const VehicleController& v, bool automatic) {
    // Reverse is tested first, so a selected reverse shows R even at a standstill in
    // semi-automatic mode.
    if (v.gear < 0 || (!automatic && v.reverseSelected)) return "R";
    bool idle = !v.engineOn || (v.currentSpeed < 0.5f && v.throttle < 0.05f);
    if (automatic && idle) return "N";
    // Gear 0 still shows as D1.
    return "D" + std::to_string(std::max(v.gear, 1));
}

VehicleController* DrivingInstruments::drivenVehicle() {
    auto* cam = rv::engine().findObjectOfType<ChaseCamera>();
    rv::SceneNode* t = cam ? cam->target.get() : nullptr;
    return t ? t->getComponent<VehicleController>() : nullptr;
}

void DrivingInstruments::lateUpdate() {
    VehicleController* v = drivenVehicle();
    bool automatic = VehicleControlSettings::get().automaticReverse;
    // Rounded to the nearest: 41.6 shows as 42.
    if (rv::UiText* t = speedText.get()) t->text = std::to_string(v ? static_cast<int>(std::lround(v->currentSpeed)) : 0);
    if (rv::UiText* t = gearText.get()) t->text = v ? driveState(*v, automatic) : "N";
    if (rv::UiText* t = gearButtonText.get()) t->text = v && v->reverseSelected ? "R" : "D";
    // The cargo count is the cargo script's: the pieces still resting on the truck's bed.
    auto* cargo = rv::engine().findObjectOfType<CargoActivator>();
    int pieces = cargo ? cargo->cargoPieces() : 0;
    // More than 0 pieces implies that cargo is set, so it can be dereferenced here and below.
    bool carries = pieces > 0 && v && cargo->maintruck.get() == &v->node();
    if (rv::SceneNode* d = cargoDisplay.get())
        if (d->activeSelf() != carries) d->setActive(carries);
    // With one of two pieces fallen off this reads "1/2".
    if (rv::UiText* t = cargoText.get())
        t->text = std::to_string(carries ? cargo->cargoOnBoard() : 0) + "/" + std::to_string(pieces);
}

RV_REFLECT(DrivingInstruments) {
    c.field("speedText", &DrivingInstruments::speedText);
    c.field("gearText", &DrivingInstruments::gearText);
    c.field("gearButtonText", &DrivingInstruments::gearButtonText);
    c.field("cargoText", &DrivingInstruments::cargoText);
    c.field("cargoDisplay", &DrivingInstruments::cargoDisplay);
}

} // namespace rv::game
