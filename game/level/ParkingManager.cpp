/*
 * Runs the transport level as a chain of stages, one per car. A car reaching its spot calls
 * parked, which starts the praise routine; after a pause that routine either calls activate for
 * the next car or, after the last one, finishes the level through GameManager. A table of member
 * pointers says which car, spot and planks belong to each stage, so the steps are written once for
 * all cars. No current stage is stored: the car index passed along the chain is the only record of
 * progress.
 */
#include "game/level/ParkingManager.h"

#include "engine/core/Reflection.h"
#include "game/level/GameManager.h"
#include "game/settings/SoundManager.h"
#include "game/seams/VehicleControl.h"

#include <iterator>

namespace rv::game {

namespace {
void showNode(const rv::Ref<rv::SceneNode>& n, bool shown) {
    if (n) n->setActive(shown);
}
void control(const rv::Ref<rv::SceneNode>& car, bool on) {
    if (car) vehicleControl().setControlEnabled(*car, on);
}
void pickupSound() {
    if (SoundManager* s = SoundManager::instance.get()) s->PickupSound();
}
} // namespace

// The target is set before the snap; the other way round the camera would be placed behind the
// previous car.
void ParkingManager::follow(const rv::Ref<rv::SceneNode>& car) {
    if (car) vehicleControl().cameraSetTarget(*car);
    if (camera) vehicleControl().cameraChaseAndSnap(camera->node());
}

void ParkingManager::setInfo(const char* text) {
    if (infoText) infoText->text = text;
}

void ParkingManager::awake() {
    follow(car1);
    // Only the waiting cars are locked, so that input drives one car at a time; car1 keeps the
    // control state the scene gave it.
    control(car2, false);
    control(car3, false);
    showNode(planks1, true);
    showNode(planks2, false);
    showNode(parkPosition1, true);
    showNode(parkPosition2, false);
    showNode(parkPosition3, false);
    if (infoText) infoText->node().setActive(true);
    setInfo("PARK THIS CARS ON TRUCK");
    startRoutine(hideStatusText());
}

rv::Routine ParkingManager::hideStatusText() {
    co_await rv::waitSeconds(4);
    if (infoText) infoText->node().setActive(false);
}

namespace {
// One row per car, in the order they are driven: the car, its spot on the trailer and the ramp
// planks it drives up (the last two cars share theirs).
struct CarStage {
    // Members are named by pointer rather than by node, so the table can be constexpr and is
    // applied to an instance with this->*.
    rv::Ref<rv::SceneNode> ParkingManager::*car;
    rv::Ref<rv::SceneNode> ParkingManager::*spot;
    rv::Ref<rv::SceneNode> ParkingManager::*planks;
};
constexpr CarStage kStages[] = {
    {&ParkingManager::car1, &ParkingManager::parkPosition1, &ParkingManager::planks1},
    {&ParkingManager::car2, &ParkingManager::parkPosition2, &ParkingManager::planks2},
    {&ParkingManager::car3, &ParkingManager::parkPosition3, &ParkingManager::planks2},
};
constexpr int kCars = static_cast<int>(std::size(kStages));
} // namespace

// Indexes outside 0 to 2 are ignored, which also keeps the table access in range.
void ParkingManager::parked(int k) {
    if (k < 0 || k >= kCars) return;
    pickupSound();
    showNode(this->*kStages[k].spot, false);
    startRoutine(praiseThenNext(k));
}

rv::Routine ParkingManager::praiseThenNext(int k) {
    if (infoText) infoText->node().setActive(true);
    setInfo("GREAT JOB!");
    co_await rv::waitSeconds(2);
    // For k = 0 and 1 there is a next car; for k = 2, 3 < 3 fails and the level ends, with the
    // checkpoint set before Finish.
    if (k + 1 < kCars) {
        activate(k + 1);
    } else if (GameManager* gm = GameManager::instance.get()) {
        gm->setCheckpoint1();
        gm->Finish();
    }
}

void ParkingManager::activate(int k) {
    // Car 0 is refused because it has no predecessor: kStages[k - 1] would be read before the
    // start of the table.
    if (k < 1 || k >= kCars) return;
    const CarStage& was = kStages[k - 1];
    const CarStage& now = kStages[k];
    // Going to car 2 swaps planks1 for planks2; going to car 3 finds planks2 on both sides and
    // leaves the ramp standing.
    if (was.planks != now.planks) {
        showNode(this->*was.planks, false);
        showNode(this->*now.planks, true);
    }
    // Already hidden when coming from parked, but ActivateCar2 and ActivateCar3 can get here
    // without it.
    showNode(this->*was.spot, false);
    showNode(this->*now.spot, true);
    control(this->*was.car, false);
    control(this->*now.car, true);
    follow(this->*now.car);
    setInfo("PARK THIS CAR ON TRUCK");
    // The label is still on from the praise, so only its hiding has to be scheduled.
    startRoutine(hideStatusText());
}

void ParkingManager::ParkedCar1() { parked(0); }
void ParkingManager::ParkedCar2() { parked(1); }
void ParkingManager::ParkedCar3() { parked(2); }
void ParkingManager::ActivateCar2() { activate(1); }
void ParkingManager::ActivateCar3() { activate(2); }
// These only create the routine; the caller has to start it.
rv::Routine ParkingManager::ParkedCarEnum1() { return praiseThenNext(0); }
rv::Routine ParkingManager::ParkedCarEnum2() { return praiseThenNext(1); }
rv::Routine ParkingManager::ParkedCarEnum3() { return praiseThenNext(2); }

RV_REFLECT(ParkingManager) {
    c.field("car1", &ParkingManager::car1);
    c.field("car2", &ParkingManager::car2);
    c.field("car3", &ParkingManager::car3);
    c.field("camera", &ParkingManager::camera);
    c.field("planks1", &ParkingManager::planks1);
    c.field("planks2", &ParkingManager::planks2);
    c.field("parkPosition1", &ParkingManager::parkPosition1);
    c.field("parkPosition2", &ParkingManager::parkPosition2);
    c.field("parkPosition3", &ParkingManager::parkPosition3);
    c.field("infoText", &ParkingManager::infoText);
    c.op("ParkedCar1", &ParkingManager::ParkedCar1);
    c.op("ParkedCar2", &ParkingManager::ParkedCar2);
    c.op("ParkedCar3", &ParkingManager::ParkedCar3);
    c.op("ActivateCar2", &ParkingManager::ActivateCar2);
    c.op("ActivateCar3", &ParkingManager::ActivateCar3);
    c.routine("hideStatusText", &ParkingManager::hideStatusText);
    c.routine("ParkedCarEnum1", &ParkingManager::ParkedCarEnum1);
    c.routine("ParkedCarEnum2", &ParkingManager::ParkedCarEnum2);
    c.routine("ParkedCarEnum3", &ParkingManager::ParkedCarEnum3);
}

} // namespace rv::game
