#include "game/level/DrivingInstruments.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/level/LifeManager.h"
#include "game/vehicle/ChaseCamera.h"
#include "game/vehicle/VehicleControlSettings.h"
#include "game/vehicle/VehicleController.h"

#include <cmath>

namespace rv::game {

rv::Ref<DrivingInstruments> DrivingInstruments::instance;

void DrivingInstruments::awake() { instance = this; }

void DrivingInstruments::onDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void DrivingInstruments::collectCargo() {
    // By the end of the first frame the cargo activator has switched the selected cargo on: its
    // pieces are the live ones of the life manager's list.
    collected_ = true;
    pieces_.clear();
    LifeManager* lives = LifeManager::instance.get();
    if (!lives) return;
    for (auto& ref : lives->cargo) {
        rv::SceneNode* piece = ref.get();
        if (!piece || !piece->activeInHierarchy()) continue;
        rv::SceneNode* truck = piece->parent() ? piece->parent()->parent() : nullptr;
        if (!truck) continue;
        pieces_.push_back({piece, truck, glm::inverse(truck->rotation()) * (piece->position() - truck->position())});
    }
}

int DrivingInstruments::cargoKept() const {
    int kept = 0;
    for (const Piece& p : pieces_) {
        rv::SceneNode* n = p.node.get();
        rv::SceneNode* t = p.truck.get();
        if (!n || !t || !n->activeInHierarchy()) continue;
        rv::Vec3 local = glm::inverse(t->rotation()) * (n->position() - t->position());
        if (glm::distance(local, p.localStart) <= cargoKeptMetres) ++kept;
    }
    return kept;
}

std::string DrivingInstruments::driveState(const VehicleController& v, bool automatic) {
    if (v.gear < 0 || (!automatic && v.reverseSelected)) return "R";
    bool idle = !v.engineOn || (v.currentSpeed < 0.5f && v.throttle < 0.05f);
    if (automatic && idle) return "N";
    return "D" + std::to_string(std::max(v.gear, 1));
}

VehicleController* DrivingInstruments::driven() const {
    auto* cam = rv::engine().findObjectOfType<ChaseCamera>();
    rv::SceneNode* t = cam ? cam->target.get() : nullptr;
    return t ? t->getComponent<VehicleController>() : nullptr;
}

void DrivingInstruments::lateUpdate() {
    if (!collected_) collectCargo();
    VehicleController* v = driven();
    bool automatic = VehicleControlSettings::get().automaticReverse;
    if (rv::UiText* t = speedText.get()) t->text = std::to_string(v ? static_cast<int>(std::lround(v->currentSpeed)) : 0);
    if (rv::UiText* t = gearText.get()) t->text = v ? driveState(*v, automatic) : "N";
    if (rv::UiText* t = gearButtonText.get()) t->text = v && v->reverseSelected ? "R" : "D";
    bool carries = !pieces_.empty() && v && pieces_.front().truck.get() == &v->node();
    if (rv::SceneNode* d = cargoDisplay.get())
        if (d->activeSelf() != carries) d->setActive(carries);
    if (rv::UiText* t = cargoText.get()) t->text = std::to_string(cargoKept()) + "/" + std::to_string(cargoTotal());
}

RV_REFLECT(DrivingInstruments) {
    c.field("speedText", &DrivingInstruments::speedText);
    c.field("gearText", &DrivingInstruments::gearText);
    c.field("gearButtonText", &DrivingInstruments::gearButtonText);
    c.field("cargoText", &DrivingInstruments::cargoText);
    c.field("cargoDisplay", &DrivingInstruments::cargoDisplay);
    c.field("cargoKeptMetres", &DrivingInstruments::cargoKeptMetres);
}

} // namespace rv::game
