/*
 * Charges a life when cargo hits this object; other objects are ignored.
 */
#include "game/level/CargoCollisionDetector.h"

#include "engine/core/Reflection.h"
#include "game/level/Detectors.h"
#include "game/level/EndCause.h"
#include "game/level/LevelConstants.h"
#include "game/level/LifeManager.h"
#include "game/level/RunEndReport.h"

namespace rv::game {

void CargoCollisionDetector::onCollisionEnter(rv::SceneNode& other) {
    if (other.tag == tags::Cargo) {
        // Noted before the life manager hears of the hit, so the cause is already there if this
        // hit ends the run.
        RunEndReport::noteCause(EndCause::of(node(), causes::CargoHitBridge));
        if (auto* m = detail::managerFor<LifeManager>("CargoCollisionDetector", "LifeManager", other.tag))
            m->collisionDetected();
    }
}

RV_REFLECT(CargoCollisionDetector) {}

} // namespace rv::game
