/*
 * Counts the hits a level run can take and keeps a restore point for the truck and its two cargo
 * pieces. A repeating call to setPastLocation copies their transforms onto marker nodes;
 * collisionDetected takes a life per hit and opens the crash menu when none is left; resetLifes
 * refills the lives and puts everything back on the markers. The counter `i` holds the hits taken,
 * while `firstPlay` tells whether the single-life stage is over.
 */
#include "game/level/LifeManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/InGameCanvasManager.h"
#include "game/platform/PrefKeys.h"
#include "game/seams/VehicleControl.h"

namespace rv::game {

rv::Ref<LifeManager> LifeManager::instance;

namespace {

constexpr rv::Color kRed{1, 0, 0, 1};
constexpr rv::Color kWhite{1, 1, 1, 1};

void paint(const rv::Ref<rv::UiImage>& icon, const rv::Color& color) {
    if (icon) icon->color = color;
}

void show(const rv::Ref<rv::UiImage>& icon, bool shown) {
    if (icon) icon->node().setActive(shown);
}

void openCrashMenu() {
    if (InGameCanvasManager* menus = InGameCanvasManager::instance.get()) menus->CrashMenu();
}

} // namespace

void LifeManager::awake() {
    instance = this;
    i = 0;
    // The first capture comes 5 s in, so until then there is nothing to go back to and
    // locationSaved stays false.
    invokeRepeating("setPastLocation", 5.0f, 5.0f);
    show(hearth0, true);
    show(hearth1, false);
    show(hearth2, false);
    if (rv::engine().prefs().getInt(keys::UnlockAll) == 1) {
        for (auto* icon : {&hearth0, &hearth1, &hearth2}) {
            paint(*icon, kRed);
            show(*icon, true);
        }
        // Marks the single life as already used up, so that collisionDetected goes straight to
        // counting three hits.
        firstPlay = true;
    }
}

// Null for an index outside the list, so a scene with fewer cargo pieces skips them.
rv::SceneNode* LifeManager::cargoPiece(int index) const {
    if (index < 0 || index >= static_cast<int>(cargo.size())) return nullptr;
    return cargo[static_cast<std::size_t>(index)].get();
}

void LifeManager::setPastLocation() {
    locationSaved = true;
    if (truck && truckPastLocation) {
        truckPastLocation->setPosition(truck->position());
        truckPastLocation->setRotation(truck->rotation());
    }
    // Only trucks 0 to 4 have cargo; for another value the truck alone is saved.
    if (pickedCargo < 0 || pickedCargo > 4) return;
    // Truck 3, for example, has pieces 6 and 7.
    rv::SceneNode* first = cargoPiece(2 * pickedCargo);
    rv::SceneNode* second = cargoPiece(2 * pickedCargo + 1);
    if (first && cargo0PastLocation) cargo0PastLocation->setPosition(first->position());
    if (second && cargo1PastLocation) cargo1PastLocation->setPosition(second->position());
    if (first && cargo0PastLocation) cargo0PastLocation->setRotation(first->rotation());
    if (second && cargo1PastLocation) cargo1PastLocation->setRotation(second->rotation());
}

void LifeManager::moveToPastLocation() {
    // Before the first capture the markers still stand where the scene put them, and restoring
    // would send the truck there.
    if (!locationSaved) return;
    if (truck && truckPastLocation) {
        truck->setPosition(truckPastLocation->position());
        truck->setRotation(truckPastLocation->rotation());
        // Without this the truck would leave the restored place at the speed it had when it
        // crashed.
        vehicleControl().stopLinearVelocity(*truck);
    }
    if (pickedCargo < 0 || pickedCargo > 4) return;
    rv::SceneNode* first = cargoPiece(2 * pickedCargo);
    rv::SceneNode* second = cargoPiece(2 * pickedCargo + 1);
    if (first && cargo0PastLocation) first->setPosition(cargo0PastLocation->position());
    if (second && cargo1PastLocation) second->setPosition(cargo1PastLocation->position());
    if (first && cargo0PastLocation) first->setRotation(cargo0PastLocation->rotation());
    if (second && cargo1PastLocation) second->setRotation(cargo1PastLocation->rotation());
    if (first) vehicleControl().stopLinearVelocity(*first);
    if (second) vehicleControl().stopLinearVelocity(*second);
}

void LifeManager::collisionDetected() {
    // The single-life stage: the first hit ends it and opens the menu at once, leaving `i` at 0
    // for the three lives that a continue gives.
    if (!firstPlay) {
        firstPlay = true;
        paint(hearth0, kWhite);
        openCrashMenu();
        return;
    }
    int n = i;
    i = n + 1;
    // Icons go out from hearth2 down to hearth0: the hits find n = 0, 1 and 2, and the third opens
    // the menu.
    switch (n) {
    case 0: paint(hearth2, kWhite); break;
    case 1: paint(hearth1, kWhite); break;
    case 2:
        paint(hearth0, kWhite);
        openCrashMenu();
        break;
    default: break;  // the crash menu is already open
    }
}

void LifeManager::resetLifes() {
    i = 0;
    for (auto* icon : {&hearth0, &hearth1, &hearth2}) {
        paint(*icon, kRed);
        // Needed after the single-life stage, in which awake hid hearth1 and hearth2.
        show(*icon, true);
    }
    moveToPastLocation();
}

RV_REFLECT(LifeManager) {
    c.field("truck", &LifeManager::truck);
    c.field("truckPastLocation", &LifeManager::truckPastLocation);
    c.field("cargo", &LifeManager::cargo);
    c.field("cargo0PastLocation", &LifeManager::cargo0PastLocation);
    c.field("cargo1PastLocation", &LifeManager::cargo1PastLocation);
    c.field("pickedCargo", &LifeManager::pickedCargo);
    c.field("locationSaved", &LifeManager::locationSaved);
    c.field("hearth0", &LifeManager::hearth0);
    c.field("hearth1", &LifeManager::hearth1);
    c.field("hearth2", &LifeManager::hearth2);
    c.field("i", &LifeManager::i);
    c.field("firstPlay", &LifeManager::firstPlay);
    c.op("collisionDetected", &LifeManager::collisionDetected);
    c.op("resetLifes", &LifeManager::resetLifes);
    c.op("setPastLocation", &LifeManager::setPastLocation);
    c.op("moveToPastLocation", &LifeManager::moveToPastLocation);
}

} // namespace rv::game
