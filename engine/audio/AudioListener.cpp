/*
 * Keeps the audio system's listener list in step with enabling and disabling; without a current
 * system both calls do nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflection.h"

namespace rv {

void AudioListener::onEnable() {
    if (auto* sys = AudioSystem::current()) sys->addListener(*this);
}

void AudioListener::onDisable() {
    if (auto* sys = AudioSystem::current()) sys->removeListener(*this);
}

RV_REFLECT(AudioListener) {}

} // namespace rv
