/*
 * Drives the menu's panel changes by setting triggers on one animator. The trigger names are
 * hashed once in awake and kept as integer ids; after that a trigger method only hands its stored
 * id to fire, which passes it to the animator. playLevelSelectAnim is the exception and starts a
 * state by its name. The ids default to 0 until awake fills them, so awake has to run before the
 * first transition is requested.
 */
#include "game/menus/AnimationManager.h"

#include "engine/core/Reflection.h"
#include "game/menus/MenuTexts.h"

namespace rv::game {

// Hashing here once spares a string hash on every transition. The spelling and case must match the
// trigger names in the animator's controller, because a different string gives a different id.
// Whatever the id fields held before is overwritten.
void AnimationManager::awake() {
    toCar = Animator::stringToHash("ToCar");
    toSettingsFromCar = Animator::stringToHash("ToSettingsFromCar");
    toMenuFromVehicle = Animator::stringToHash("ToMenuFromVehicle");
    toSettingsFromMenu = Animator::stringToHash("ToSettingsFromMenu");
    toLevelSelect = Animator::stringToHash("ToLevelSelect");
    toCarFromLevel = Animator::stringToHash("ToCarFromLevel");
    toMenuFromLevel = Animator::stringToHash("ToMenuFromLevel");
    toSettingsFromLevel = Animator::stringToHash("ToSettingsFromLevel");
    toMenuFromSettings = Animator::stringToHash("ToMenuFromSettings");
    toCarFromSettings = Animator::stringToHash("ToCarFromSettings");
    toExit = Animator::stringToHash("ToExit");
    toMenuFromExit = Animator::stringToHash("ToMenuFromExit");
}

// Common path of the trigger methods. With no animator bound the request is dropped without a
// message and is not kept for later.
void AnimationManager::fire(int id) {
    if (Animator* a = anim.get()) a->setTrigger(id);
}

// Bypasses fire and the stored ids, so it works from the state name alone and leaves no trigger
// set.
void AnimationManager::playLevelSelectAnim() {
    if (Animator* a = anim.get()) a->play(texts::LevelsState);
}
// These take no argument so that each transition can be registered below as an op of its own. The
// same target panel has a separate trigger for each panel it is reached from, for example
// toSettingsFromCar and toSettingsFromMenu.
void AnimationManager::playToCar() { fire(toCar); }
void AnimationManager::playToSettingsFromCar() { fire(toSettingsFromCar); }
void AnimationManager::playToMenuFromVehicle() { fire(toMenuFromVehicle); }
void AnimationManager::playToSettingsFromMenu() { fire(toSettingsFromMenu); }
void AnimationManager::playLevelSelect() { fire(toLevelSelect); }
void AnimationManager::playToCarFromLevel() { fire(toCarFromLevel); }
void AnimationManager::playToMenuFromLevel() { fire(toMenuFromLevel); }
void AnimationManager::playToSettingsFromLevel() { fire(toSettingsFromLevel); }
void AnimationManager::playToMenuFromSettings() { fire(toMenuFromSettings); }
void AnimationManager::playToCarFromSettings() { fire(toCarFromSettings); }
void AnimationManager::playToExit() { fire(toExit); }
void AnimationManager::playToMenuFromExit() { fire(toMenuFromExit); }

// The strings are the names used for lookup; if a C++ member is renamed, its string has to stay or
// lookups by the old name fail.
RV_REFLECT(AnimationManager) {
    c.field("anim", &AnimationManager::anim);
    c.field("toCar", &AnimationManager::toCar);
    c.field("toSettingsFromCar", &AnimationManager::toSettingsFromCar);
    c.field("toMenuFromVehicle", &AnimationManager::toMenuFromVehicle);
    c.field("toSettingsFromMenu", &AnimationManager::toSettingsFromMenu);
    c.field("toLevelSelect", &AnimationManager::toLevelSelect);
    c.field("toCarFromLevel", &AnimationManager::toCarFromLevel);
    c.field("toMenuFromLevel", &AnimationManager::toMenuFromLevel);
    c.field("toSettingsFromLevel", &AnimationManager::toSettingsFromLevel);
    c.field("toMenuFromSettings", &AnimationManager::toMenuFromSettings);
    c.field("toCarFromSettings", &AnimationManager::toCarFromSettings);
    c.field("toExit", &AnimationManager::toExit);
    c.field("toMenuFromExit", &AnimationManager::toMenuFromExit);
    c.op("playLevelSelectAnim", &AnimationManager::playLevelSelectAnim);
    c.op("playToCar", &AnimationManager::playToCar);
    c.op("playToSettingsFromCar", &AnimationManager::playToSettingsFromCar);
    c.op("playToMenuFromVehicle", &AnimationManager::playToMenuFromVehicle);
    c.op("playToSettingsFromMenu", &AnimationManager::playToSettingsFromMenu);
    c.op("playLevelSelect", &AnimationManager::playLevelSelect);
    c.op("playToCarFromLevel", &AnimationManager::playToCarFromLevel);
    c.op("playToMenuFromLevel", &AnimationManager::playToMenuFromLevel);
    c.op("playToSettingsFromLevel", &AnimationManager::playToSettingsFromLevel);
    c.op("playToMenuFromSettings", &AnimationManager::playToMenuFromSettings);
    c.op("playToCarFromSettings", &AnimationManager::playToCarFromSettings);
    c.op("playToExit", &AnimationManager::playToExit);
    c.op("playToMenuFromExit", &AnimationManager::playToMenuFromExit);
}

} // namespace rv::game
