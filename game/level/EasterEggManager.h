#pragma once
// The five gift eggs: collected ones are hidden at the start, a pickup is stored at once, and a
// short message is shown for 5 s of game time.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class EasterEggManager : public rv::Behaviour {
public:
    static rv::Ref<EasterEggManager> instance;

    rv::Ref<rv::SceneNode> eggObject1, eggObject2, eggObject3, eggObject4, eggObject5;
    rv::Ref<rv::UiText> giftText;
    int egg1 = 0, egg2 = 0, egg3 = 0, egg4 = 0, egg5 = 0;

    void awake() override;

    void PickupEgg1();
    void PickupEgg2();
    void PickupEgg3();
    void PickupEgg4();
    void PickupEgg5();
    void CantPickupEggWithCharacter();

    rv::Routine hideGiftText();

private:
    void pickup(int index);
};

} // namespace rv::game
