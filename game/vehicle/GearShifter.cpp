/*
 * Passes one press on to each vehicle that has control enabled and is not AI driven, so traffic
 * and locked vehicles keep their gear.
 */
#include "game/vehicle/GearShifter.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/vehicle/VehicleController.h"

namespace rv::game {

void GearShifter::ShiftReverse() {
    for (VehicleController* v : engine().findObjectsOfType<VehicleController>())
        if (v->controlEnabled && !v->aiDriven) v->ShiftReverse();
}

RV_REFLECT(GearShifter) { c.op("ShiftReverse", &GearShifter::ShiftReverse); }

} // namespace rv::game
