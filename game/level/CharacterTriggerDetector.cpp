/*
 * Sorts the zones the walking character enters by their tag and passes each on: the boarding
 * control is switched here, while the finish and the eggs go to their managers.
 */
#include "game/level/CharacterTriggerDetector.h"

#include "engine/core/Reflection.h"
#include "game/level/Detectors.h"
#include "game/level/EasterEggManager.h"
#include "game/level/GameManager.h"
#include "game/level/LevelConstants.h"

#include <algorithm>
#include <iterator>

namespace rv::game {

void CharacterTriggerDetector::onTriggerEnter(rv::SceneNode& other) {
    const std::string& tag = other.tag;
    if (tag == tags::Player) {
        if (enterVehicle) enterVehicle->setActive(true);
    }
    if (tag == tags::Finish) {
        // Walking into the zone again does no harm, since Finish() ignores calls after the run has
        // ended.
        if (auto* m = detail::managerFor<GameManager>("CharacterTriggerDetector", "GameManager", tag)) m->Finish();
    }
    // Five egg tags, one message.
    if (std::find(std::begin(tags::Eggs), std::end(tags::Eggs), tag) != std::end(tags::Eggs)) {
        if (auto* m = detail::managerFor<EasterEggManager>("CharacterTriggerDetector", "EasterEggManager", tag))
            m->CantPickupEggWithCharacter();
    }
}

void CharacterTriggerDetector::onTriggerExit(rv::SceneNode& other) {
    // Undoes the switch made on entering, so the control shows only inside the zone.
    if (other.tag == tags::Player && enterVehicle) enterVehicle->setActive(false);
}

RV_REFLECT(CharacterTriggerDetector) { c.field("enterVehicle", &CharacterTriggerDetector::enterVehicle); }

} // namespace rv::game
