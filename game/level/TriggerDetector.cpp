/*
 * Routes the contacts of the object it sits on by the other node's tag. Triggers go through two
 * tables, one for the GameManager and one for the EasterEggManager, while hitting a traffic car
 * goes to the LifeManager. What the end screen needs is noted in RunEndReport before the manager
 * is called, since that call may end the run.
 */
#include "game/level/TriggerDetector.h"

#include "engine/core/Reflection.h"
#include "game/level/Detectors.h"
#include "game/level/EasterEggManager.h"
#include "game/level/EndCause.h"
#include "game/level/GameManager.h"
#include "game/level/LevelConstants.h"
#include "game/level/LifeManager.h"
#include "game/level/RunEndReport.h"
#include "game/vehicle/VehicleController.h"

namespace rv::game {

namespace {

// Which manager operation a trigger of each tag fires.
template <class M>
struct TriggerEntry {
    const char* tag;
    void (M::*fire)();
};
constexpr TriggerEntry<GameManager> kGameTriggers[] = {
    {tags::Parking, &GameManager::Finish},
    {tags::Crash, &GameManager::Crash},
    {tags::Checkpoint1, &GameManager::setCheckpoint1},
};
constexpr TriggerEntry<EasterEggManager> kEggTriggers[] = {
    {tags::Egg1, &EasterEggManager::PickupEgg1}, {tags::Egg2, &EasterEggManager::PickupEgg2},
    {tags::Egg3, &EasterEggManager::PickupEgg3}, {tags::Egg4, &EasterEggManager::PickupEgg4},
    {tags::Egg5, &EasterEggManager::PickupEgg5},
};

// The manager is looked up only after a tag matches, so other triggers cost just the comparisons;
// without a manager the operation is skipped.
template <class M, std::size_t N>
void dispatch(const TriggerEntry<M> (&table)[N], const char* managerName, const std::string& tag) {
    for (const auto& entry : table)
        if (tag == entry.tag)
            if (M* m = detail::managerFor<M>("TriggerDetector", managerName, tag)) (m->*entry.fire)();
}

} // namespace

void TriggerDetector::onTriggerEnter(rv::SceneNode& other) {
    if (other.tag == tags::Crash) RunEndReport::noteCause(EndCause::of(other, causes::Crashed));
    // Noted ahead of the dispatch, because Finish() may record the run at once. A forward speed of
    // -0.5 counts as backing in, -0.2 does not.
    if (other.tag == tags::Parking)
        if (auto* v = node().getComponent<VehicleController>()) RunEndReport::noteParked(v->forwardSpeed() < -0.3f);
    dispatch(kGameTriggers, "GameManager", other.tag);
    dispatch(kEggTriggers, "EasterEggManager", other.tag);
}

void TriggerDetector::onCollisionEnter(rv::SceneNode& other) {
    if (other.tag == tags::TrafficCar) {
        // Noted on every hit, even one that only costs a life.
        RunEndReport::noteCause(causes::HitACar);
        if (auto* m = detail::managerFor<LifeManager>("TriggerDetector", "LifeManager", other.tag))
            m->collisionDetected();
    }
}

RV_REFLECT(TriggerDetector) {}

} // namespace rv::game
