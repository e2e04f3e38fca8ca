/*
 * Turns a car's contacts in the transport level into calls: entering a spot tells the
 * ParkingManager which car has parked, and hitting cargo notes the cause and asks the GameManager
 * to crash the run.
 */
#include "game/level/ParkingDetector.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "game/level/Detectors.h"
#include "game/level/GameManager.h"
#include "game/level/LevelConstants.h"
#include "game/level/ParkingManager.h"
#include "game/level/RunEndReport.h"

namespace rv::game {

void ParkingDetector::onTriggerEnter(rv::SceneNode& other) {
    // The spots of the three cars carry the first three egg tags, in the order the cars go.
    const std::string& tag = other.tag;
    int car = -1;
    for (int k = 0; k < 3; ++k)
        if (tag == tags::Eggs[k]) car = k;
    // The second egg tag gives car 1; a trigger with another tag leaves -1 and is ignored.
    if (car < 0) return;
    ParkingManager* m = parkingManager.get();
    if (!m) {
        rv::log("ParkingDetector: no ParkingManager set for \"" + tag + "\"");
        return;
    }
    m->parked(car);
}

void ParkingDetector::onCollisionEnter(rv::SceneNode& other) {
    if (other.tag == tags::Cargo) {
        // Noted before Crash(), because the crash screen takes its text from the pending cause.
        RunEndReport::noteCause(causes::HitTheCargo);
        if (auto* m = detail::managerFor<GameManager>("ParkingDetector", "GameManager", other.tag)) m->Crash();
    }
}

RV_REFLECT(ParkingDetector) { c.field("parkingManager", &ParkingDetector::parkingManager); }

} // namespace rv::game
