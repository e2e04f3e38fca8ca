/*
 * Keeps the five gifts and their shared message in step with the preference store. awake() hides
 * what was collected before; the PickupEgg methods all go through pickup(), which hides the egg,
 * stores it, plays the sound and shows the message. Both pickup() and the refusal end in
 * hideGiftText(), which also puts back the default wording that pickup() shows without setting it.
 */
#include "game/level/EasterEggManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/PrefKeys.h"
#include "game/settings/SoundManager.h"

namespace rv::game {

rv::Ref<EasterEggManager> EasterEggManager::instance;

void EasterEggManager::awake() {
    instance = this;
    auto& prefs = rv::engine().prefs();
    // The pointer tables let one index reach the numbered members, so their order must match
    // keys::Eggs: at k = 2, egg3 pairs with eggObject3 and the third key.
    int* stored[] = {&egg1, &egg2, &egg3, &egg4, &egg5};
    const rv::Ref<rv::SceneNode>* nodes[] = {&eggObject1, &eggObject2, &eggObject3, &eggObject4, &eggObject5};
    for (int k = 0; k < 5; ++k) *stored[k] = prefs.getInt(keys::Eggs[k]);
    for (int k = 0; k < 5; ++k)
        if (*stored[k] == 1 && *nodes[k]) (*nodes[k])->setActive(false);
}

// index must be 0 to 4, as it is not checked before the table and key lookups. The stored 1 is the
// value awake() tests for, which keeps the egg hidden the next time the level loads.
void EasterEggManager::pickup(int index) {
    const rv::Ref<rv::SceneNode>* nodes[] = {&eggObject1, &eggObject2, &eggObject3, &eggObject4, &eggObject5};
    if (*nodes[index]) (*nodes[index])->setActive(false);
    rv::engine().prefs().setInt(keys::Eggs[index], 1);
    if (SoundManager* s = SoundManager::instance.get()) s->PickupSound();
    if (giftText) giftText->node().setActive(true);
    startRoutine(hideGiftText());
}

void EasterEggManager::PickupEgg1() { pickup(0); }
void EasterEggManager::PickupEgg2() { pickup(1); }
void EasterEggManager::PickupEgg3() { pickup(2); }
void EasterEggManager::PickupEgg4() { pickup(3); }
void EasterEggManager::PickupEgg5() { pickup(4); }

void EasterEggManager::CantPickupEggWithCharacter() {
    if (giftText) {
        giftText->text = "CAN BE COLLECTED ONLY BY VEHICLE";
        giftText->node().setActive(true);
    }
    startRoutine(hideGiftText());
}

// The reference is tested after the wait and not before it, because the scene can change during
// those seconds.
rv::Routine EasterEggManager::hideGiftText() {
    co_await rv::waitSeconds(5);
    if (giftText) {
        giftText->node().setActive(false);
        giftText->text = "YOU FOUND A GIFT";
    }
}

RV_REFLECT(EasterEggManager) {
    c.field("eggObject1", &EasterEggManager::eggObject1);
    c.field("eggObject2", &EasterEggManager::eggObject2);
    c.field("eggObject3", &EasterEggManager::eggObject3);
    c.field("eggObject4", &EasterEggManager::eggObject4);
    c.field("eggObject5", &EasterEggManager::eggObject5);
    c.field("giftText", &EasterEggManager::giftText);
    c.field("egg1", &EasterEggManager::egg1);
    c.field("egg2", &EasterEggManager::egg2);
    c.field("egg3", &EasterEggManager::egg3);
    c.field("egg4", &EasterEggManager::egg4);
    c.field("egg5", &EasterEggManager::egg5);
    c.op("PickupEgg1", &EasterEggManager::PickupEgg1);
    c.op("PickupEgg2", &EasterEggManager::PickupEgg2);
    c.op("PickupEgg3", &EasterEggManager::PickupEgg3);
    c.op("PickupEgg4", &EasterEggManager::PickupEgg4);
    c.op("PickupEgg5", &EasterEggManager::PickupEgg5);
    c.op("CantPickupEggWithCharacter", &EasterEggManager::CantPickupEggWithCharacter);
    c.routine("hideGiftText", &EasterEggManager::hideGiftText);
}

} // namespace rv::game
