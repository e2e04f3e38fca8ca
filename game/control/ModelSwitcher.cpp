/*
 * Toggles between two looks of the truck, the exterior renderer and the cabin node, as the camera
 * steps through its views. awake() publishes the shared instance, subscribes to the view event and
 * starts with the exterior.
 */
#include "game/control/ModelSwitcher.h"

#include "engine/core/Reflection.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleEvents.h"

namespace rv::game {

Ref<ModelSwitcher> ModelSwitcher::instance;

void ModelSwitcher::awake() {
    instance = this;
    // The camera's cabin view shows the cabin model, its chassis view the truck's.
    vehicleEvents().viewStepped.subscribe(*this, [this](ChaseCamera&, int viewMode) {
        // Only the instance that woke last reacts; earlier ones ignore the event.
        if (instance.get() != this) return;
        // Other view modes leave the current model as it is.
        if (viewMode == ChaseCamera::Cockpit) CabinView();
        else if (viewMode == ChaseCamera::Chassis) TruckView();
    });
    TruckView();
}

void ModelSwitcher::TruckView() {
    // Only the renderer component is toggled, so its node stays active.
    if (Component* r = truckRenderer.get()) r->setEnabled(true);
    if (SceneNode* cabin = cabinObject.get()) cabin->setActive(false);
}

void ModelSwitcher::CabinView() {
    if (Component* r = truckRenderer.get()) r->setEnabled(false);
    if (SceneNode* cabin = cabinObject.get()) cabin->setActive(true);
}

RV_REFLECT(ModelSwitcher) {
    c.field("truckRenderer", &ModelSwitcher::truckRenderer);
    c.field("cabinObject", &ModelSwitcher::cabinObject);
    c.op("TruckView", &ModelSwitcher::TruckView);
    c.op("CabinView", &ModelSwitcher::CabinView);
}

} // namespace rv::game
