/*
 * Turns the stored vehicle choice into the scene the level starts with, and later measures how
 * much cargo is left. start() settles pickedCargo; activeCargo() maps it to the one cargo set that
 * cargoPieces() and cargoOnBoard() count, so both give 0 for the car or an empty reference. The
 * counts are worked out afresh on each call, so they follow pieces as they slide or fall.
 */
#include "game/level/CargoActivator.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/LevelConstants.h"
#include "game/level/LifeManager.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/PrefKeys.h"
#include "game/seams/VehicleControl.h"

#include <cmath>
#include <string>

namespace rv::game {

namespace {
void showNode(const rv::Ref<rv::SceneNode>& n, bool shown) {
    if (n) n->setActive(shown);
}
} // namespace

// A stored value outside 0 to 5 falls through both branches: the nodes stay as the scene has them
// and no event is logged.
void CargoActivator::start() {
    pickedCargo = rv::engine().prefs().getInt(keys::SelectedVehicle);
    if (LifeManager* lives = LifeManager::instance.get()) lives->pickedCargo = pickedCargo;
    const rv::Ref<rv::SceneNode>* cargo[] = {&Cargo0, &Cargo1, &Cargo2, &Cargo3, &Cargo4};
    const rv::Ref<rv::SceneNode>* fixed[] = {&Cargo0Static, &Cargo1Static, &Cargo2Static, &Cargo3Static,
                                             &Cargo4Static};
    if (pickedCargo >= 0 && pickedCargo <= 4) {
        showNode(*cargo[pickedCargo], true);
        showNode(*fixed[pickedCargo], true);
        if (maintruck) vehicleControl().driveAsGarageTruck(*maintruck, pickedCargo);
        // The events count from 1 while the vehicles count from 0.
        analytics().logEvent("Cargo" + std::to_string(pickedCargo + 1));
    } else if (pickedCargo == 5) {
        showNode(maintruck, false);
        showNode(raceCar, true);
        // Where the car stays hidden with its level part (car transport), the camera keeps its car.
        if (raceCar && raceCar->activeInHierarchy()) vehicleControl().cameraSetTarget(*raceCar);
        analytics().logEvent("Cargo5Drive");
    }
}

rv::SceneNode* CargoActivator::activeCargo() const {
    const rv::Ref<rv::SceneNode>* cargo[] = {&Cargo0, &Cargo1, &Cargo2, &Cargo3, &Cargo4};
    // The range test comes before the lookup, because 5 means the car and would read past the five
    // entries.
    return pickedCargo >= 0 && pickedCargo <= 4 ? cargo[pickedCargo]->get() : nullptr;
}

int CargoActivator::cargoPieces() const {
    rv::SceneNode* set = activeCargo();
    int n = 0;
    // A matching tag adds 1 and any other child adds 0.
    if (set)
        for (const auto& piece : set->children()) n += piece->tag == tags::Cargo;
    return n;
}

int CargoActivator::cargoOnBoard() const {
    rv::SceneNode* set = activeCargo();
    rv::SceneNode* truck = maintruck.get();
    if (!set || !truck) return 0;
    // The truck's body box outlines its bed; without one, a plain flatbed's size.
    rv::Vec3 size{2.5f, 2.0f, 9.0f}, centre{0, 1.0f, 0};
    if (auto* box = truck->getComponent<rv::BoxCollider>()) size = box->size(), centre = box->center();
    constexpr float kBelowTop = 0.25f;  // a piece sunk this far into the top still rests on it
    const rv::Mat4 toTruck = truck->worldToLocal();
    int n = 0;
    for (const auto& piece : set->children()) {
        if (piece->tag != tags::Cargo) continue;
        // With w = 1 the truck's position is taken out as well as its rotation; subtracting the
        // box centre then lets half sizes serve as limits on both sides.
        rv::Vec3 p = rv::Vec3(toTruck * rv::Vec4(piece->position(), 1)) - centre;
        // With the fallback size the limits are 1.25 sideways and 4.5 lengthwise, and a piece must
        // be at least 0.75 above the box centre, which is 1.75 above the truck's origin. There is
        // no upper limit, so a stacked piece counts too.
        n += std::fabs(p.x) <= size.x / 2 && std::fabs(p.z) <= size.z / 2 && p.y >= size.y / 2 - kBelowTop;
    }
    return n;
}

RV_REFLECT(CargoActivator) {
    c.field("Cargo0", &CargoActivator::Cargo0);
    c.field("Cargo1", &CargoActivator::Cargo1);
    c.field("Cargo2", &CargoActivator::Cargo2);
    c.field("Cargo3", &CargoActivator::Cargo3);
    c.field("Cargo4", &CargoActivator::Cargo4);
    c.field("Cargo0Static", &CargoActivator::Cargo0Static);
    c.field("Cargo1Static", &CargoActivator::Cargo1Static);
    c.field("Cargo2Static", &CargoActivator::Cargo2Static);
    c.field("Cargo3Static", &CargoActivator::Cargo3Static);
    c.field("Cargo4Static", &CargoActivator::Cargo4Static);
    c.field("maintruck", &CargoActivator::maintruck);
    c.field("raceCar", &CargoActivator::raceCar);
    c.field("pickedCargo", &CargoActivator::pickedCargo);
}

} // namespace rv::game
