#include "game/level/TriggerDetector.h"

#include "engine/core/Reflection.h"
#include "game/level/Detectors.h"
#include "game/level/EasterEggManager.h"
#include "game/level/GameManager.h"
#include "game/level/LevelConstants.h"
#include "game/level/LifeManager.h"

namespace rv::game {

void TriggerDetector::onTriggerEnter(rv::SceneNode& other) {
    const std::string& tag = other.tag;
    auto gm = [&] { return detail::managerFor<GameManager>("TriggerDetector", "GameManager", tag); };
    auto eggs = [&] { return detail::managerFor<EasterEggManager>("TriggerDetector", "EasterEggManager", tag); };
    if (tag == tags::Parking) {
        if (auto* m = gm()) m->Finish();
    }
    if (tag == tags::Crash) {
        if (auto* m = gm()) m->Crash();
    }
    if (tag == tags::Checkpoint1) {
        if (auto* m = gm()) m->setCheckpoint1();
    }
    if (tag == tags::Egg1) {
        if (auto* m = eggs()) m->PickupEgg1();
    }
    if (tag == tags::Egg2) {
        if (auto* m = eggs()) m->PickupEgg2();
    }
    if (tag == tags::Egg3) {
        if (auto* m = eggs()) m->PickupEgg3();
    }
    if (tag == tags::Egg4) {
        if (auto* m = eggs()) m->PickupEgg4();
    }
    if (tag == tags::Egg5) {
        if (auto* m = eggs()) m->PickupEgg5();
    }
}

void TriggerDetector::onCollisionEnter(rv::SceneNode& other) {
    if (other.tag == tags::TrafficCar) {
        if (auto* m = detail::managerFor<LifeManager>("TriggerDetector", "LifeManager", other.tag))
            m->collisionDetected();
    }
}

RV_REFLECT(TriggerDetector) {}

} // namespace rv::game
