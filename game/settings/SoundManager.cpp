/*
 * Plays the ambient loop and the one-shot sounds through a single audio source, reached by other
 * code through the shared instance. playAmbientSound starts the loop and then the FadeIn routine,
 * which sets the volume from the playback position until it reaches its ceiling.
 */
#include "game/settings/SoundManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"

#include <algorithm>

namespace rv::game {

rv::Ref<SoundManager> SoundManager::instance;

namespace {
constexpr float kAmbientVolume = 0.5f;
}

void SoundManager::awake() {
    if (instance) {
        rv::engine().destroy(&node());  // the first sound manager stays
    } else {
        instance = this;
    }
    rv::engine().scenes().dontDestroyOnLoad(node());
}

void SoundManager::playAmbientSound() {
    // Play comes first, because FadeIn ends at once when it finds the source not playing.
    if (audioSource1) audioSource1->play();
    startRoutine(FadeIn());
}

void SoundManager::stopAmbientSound() {
    if (audioSource1) audioSource1->stop();
}

void SoundManager::buttonClickSound() {
    if (audioSource1 && buttonSound) audioSource1->playOneShot(buttonSound);
}

void SoundManager::PickupSound() {
    if (audioSource1 && pickupSound) audioSource1->playOneShot(pickupSound);
}

rv::Routine SoundManager::FadeIn() {
    // Without a duration the volume stays as it is, and the division below is never reached.
    if (FadeDuration <= 0) co_return;
    float progress = 0;
    for (;;) {
        rv::AudioSource* source = audioSource1.get();
        if (!source) co_return;
        // A stop during the fade ends it here and leaves the volume at full ambient level.
        if (!source->isPlaying()) {
            source->volume = kAmbientVolume;
            co_return;
        }
        // With a FadeDuration of 4 and the clip at 1 second, progress is 0.25 and the volume
        // 0.125.
        progress = std::clamp(source->time() / FadeDuration, 0.0f, 1.0f);
        source->volume = kAmbientVolume * progress;
        co_await rv::nextFrame();
        if (progress >= 1) {
            // The source is checked again, since it may have gone during the wait.
            if (audioSource1) audioSource1->volume = kAmbientVolume;
            co_return;
        }
    }
}

RV_REFLECT(SoundManager) {
    c.field("audioSource1", &SoundManager::audioSource1);
    c.field("buttonSound", &SoundManager::buttonSound);
    c.field("pickupSound", &SoundManager::pickupSound);
    c.field("FadeDuration", &SoundManager::FadeDuration);
    c.op("playAmbientSound", &SoundManager::playAmbientSound);
    c.op("stopAmbientSound", &SoundManager::stopAmbientSound);
    c.op("buttonClickSound", &SoundManager::buttonClickSound);
    c.op("PickupSound", &SoundManager::PickupSound);
    c.routine("FadeIn", &SoundManager::FadeIn);
}

} // namespace rv::game
