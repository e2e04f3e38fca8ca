/*
 * Raises onArrival whenever getComponentInParent() finds a TriggerDetector for the entering node;
 * repeated entries raise it again.
 */
#include "game/level/ArrivalTrigger.h"

#include "engine/core/Reflection.h"
#include "game/level/TriggerDetector.h"

namespace rv::game {

void ArrivalTrigger::onTriggerEnter(rv::SceneNode& other) {
    if (other.getComponentInParent<TriggerDetector>()) onArrival.invoke();
}

RV_REFLECT(ArrivalTrigger) { c.field("onArrival", &ArrivalTrigger::onArrival); }

} // namespace rv::game
