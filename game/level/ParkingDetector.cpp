#include "game/level/ParkingDetector.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/level/Detectors.h"
#include "game/level/GameManager.h"
#include "game/level/LevelConstants.h"
#include "game/level/ParkingManager.h"

namespace rv::game {

void ParkingDetector::onTriggerEnter(rv::SceneNode& other) {
    const std::string& tag = other.tag;
    if (tag != tags::Egg1 && tag != tags::Egg2 && tag != tags::Egg3) return;
    ParkingManager* m = parkingManager.get();
    if (!m) {
        rv::log("ParkingDetector: no ParkingManager set for \"" + tag + "\"");
        return;
    }
    if (tag == tags::Egg1) m->ParkedCar1();
    if (tag == tags::Egg2) m->ParkedCar2();
    if (tag == tags::Egg3) m->ParkedCar3();
}

void ParkingDetector::onCollisionEnter(rv::SceneNode& other) {
    if (other.tag == tags::Cargo) {
        if (auto* m = detail::managerFor<GameManager>("ParkingDetector", "GameManager", other.tag)) m->Crash();
    }
}

RV_REFLECT(ParkingDetector) { c.field("parkingManager", &ParkingDetector::parkingManager); }

} // namespace rv::game
