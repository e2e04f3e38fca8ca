#include "game/settings/SoundManagerInterface.h"

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "game/settings/MainMenuMusicFade.h"
#include "game/settings/SoundManager.h"

namespace rv::game {

// The owners are created before any scene that forwards to them; a press that finds none is
// dropped with a log line rather than reaching through an absent handle.
void SoundManagerInterface::ButtonClickSound() {
    if (SoundManager* s = SoundManager::instance.get()) s->buttonClickSound();
    else rv::log("SoundManagerInterface: no SoundManager for ButtonClickSound");
}

void SoundManagerInterface::PickupSound() {
    if (SoundManager* s = SoundManager::instance.get()) s->PickupSound();
    else rv::log("SoundManagerInterface: no SoundManager for PickupSound");
}

void SoundManagerInterface::fadeMainMenuMusic() {
    if (MainMenuMusicFade* m = MainMenuMusicFade::instance.get()) m->fadeMainMenuMusic();
    else rv::log("SoundManagerInterface: no MainMenuMusicFade for fadeMainMenuMusic");
}

RV_REFLECT(SoundManagerInterface) {
    c.op("ButtonClickSound", &SoundManagerInterface::ButtonClickSound);
    c.op("PickupSound", &SoundManagerInterface::PickupSound);
    c.op("fadeMainMenuMusic", &SoundManagerInterface::fadeMainMenuMusic);
}

} // namespace rv::game
