#include "game/settings/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

namespace rv::game {

rv::Ref<SoundManager> SoundManager::instance;

void SoundManager::awake() {
    if (instance) {
        rv::engine().destroy(&node());
    } else {
        instance = this;
    }
    rv::engine().scenes().dontDestroyOnLoad(node());
}

void SoundManager::playAmbientSound() { startRoutine(FadeIn()); }

void SoundManager::stopAmbientSound() {}

void SoundManager::buttonClickSound() {}

void SoundManager::PickupSound() {}

rv::Routine SoundManager::FadeIn() { co_return; }

RV_REFLECT(SoundManager) {
    c.field("FadeDuration", &SoundManager::FadeDuration);
    c.op("playAmbientSound", &SoundManager::playAmbientSound);
    c.op("stopAmbientSound", &SoundManager::stopAmbientSound);
    c.op("buttonClickSound", &SoundManager::buttonClickSound);
    c.op("PickupSound", &SoundManager::PickupSound);
    c.routine("FadeIn", &SoundManager::FadeIn);
}

} // namespace rv::game
