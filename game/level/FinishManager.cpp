/*
 * Moves the goal of a level from the parking place to the finish: awake() starts with the message
 * and the finish hidden, ActivateFinish() shows both, and hideInfoText() takes the message away
 * again after 3 seconds.
 */
#include "game/level/FinishManager.h"

#include "engine/core/Reflection.h"

namespace rv::game {

rv::Ref<FinishManager> FinishManager::instance;

void FinishManager::awake() {
    instance = this;
    if (finishInfoText) finishInfoText->node().setActive(false);
    if (finish) finish->setActive(false);
}

void FinishManager::ActivateFinish() {
    if (finishInfoText) {
        finishInfoText->node().setActive(true);
        finishInfoText->text = "STOP VEHICLE HERE\nRUN TO YOUR HOUSE";
    }
    // Started even without a text, since the routine tests the reference itself.
    startRoutine(hideInfoText());
    if (parking) parking->setActive(false);
    if (finish) finish->setActive(true);
}

rv::Routine FinishManager::hideInfoText() {
    co_await rv::waitSeconds(3);
    if (finishInfoText) finishInfoText->node().setActive(false);
}

RV_REFLECT(FinishManager) {
    c.field("finishInfoText", &FinishManager::finishInfoText);
    c.field("parking", &FinishManager::parking);
    c.field("finish", &FinishManager::finish);
    c.op("ActivateFinish", &FinishManager::ActivateFinish);
    c.routine("hideInfoText", &FinishManager::hideInfoText);
}

} // namespace rv::game
