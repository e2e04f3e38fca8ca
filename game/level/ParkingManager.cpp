#include "game/level/ParkingManager.h"

#include "engine/core/Reflection.h"
#include "game/level/GameManager.h"
#include "game/settings/SoundManager.h"
#include "game/seams/VehicleControl.h"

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

void ParkingManager::follow(const rv::Ref<rv::SceneNode>& car) {
    if (car) vehicleControl().cameraSetTarget(*car);
    if (camera) vehicleControl().cameraChaseAndSnap(camera->node());
}

void ParkingManager::setInfo(const char* text) {
    if (infoText) infoText->text = text;
}

void ParkingManager::awake() {
    follow(car1);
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

void ParkingManager::ParkedCar1() {
    pickupSound();
    showNode(parkPosition1, false);
    startRoutine(ParkedCarEnum1());
}

rv::Routine ParkingManager::ParkedCarEnum1() {
    if (infoText) infoText->node().setActive(true);
    setInfo("GREAT JOB!");
    co_await rv::waitSeconds(2);
    ActivateCar2();
}

void ParkingManager::ActivateCar2() {
    showNode(planks1, false);
    showNode(planks2, true);
    showNode(parkPosition1, false);
    showNode(parkPosition2, true);
    control(car1, false);
    control(car2, true);
    follow(car2);
    setInfo("PARK THIS CAR ON TRUCK");
    startRoutine(hideStatusText());
}

void ParkingManager::ParkedCar2() {
    pickupSound();
    showNode(parkPosition2, false);
    startRoutine(ParkedCarEnum2());
}

rv::Routine ParkingManager::ParkedCarEnum2() {
    if (infoText) infoText->node().setActive(true);
    setInfo("GREAT JOB!");
    co_await rv::waitSeconds(2);
    ActivateCar3();
}

void ParkingManager::ActivateCar3() {
    showNode(parkPosition2, false);
    showNode(parkPosition3, true);
    control(car2, false);
    control(car3, true);
    follow(car3);
    setInfo("PARK THIS CAR ON TRUCK");
    startRoutine(hideStatusText());
}

void ParkingManager::ParkedCar3() {
    pickupSound();
    showNode(parkPosition3, false);
    startRoutine(ParkedCarEnum3());
}

rv::Routine ParkingManager::ParkedCarEnum3() {
    if (infoText) infoText->node().setActive(true);
    setInfo("GREAT JOB!");
    co_await rv::waitSeconds(2);
    if (GameManager* gm = GameManager::instance.get()) {
        gm->setCheckpoint1();
        gm->Finish();
    }
}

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
