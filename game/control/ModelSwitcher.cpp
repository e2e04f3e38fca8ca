#include "game/control/ModelSwitcher.h"

#include "engine/core/Reflection.h"

namespace rv::game {

Ref<ModelSwitcher> ModelSwitcher::instance;

void ModelSwitcher::awake() {
    instance = this;
    TruckView();
}

void ModelSwitcher::TruckView() {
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
