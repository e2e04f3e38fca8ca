/*
 * Sends each volume to one replaceable function, or to the mixer while none is set.
 */
#include "game/platform/MasterVolume.h"

#include "engine/audio/AudioSystem.h"

namespace rv::game {
namespace {
float last = 1.0f;
// Built on first use, so a static initialiser elsewhere can install a sink.
std::function<void(float)>& sink() {
    static std::function<void(float)> s;
    return s;
}
} // namespace

void setMasterAudioVolume(float volume) {
    last = volume;
    if (sink()) sink()(volume);
    else AudioSystem::setMasterVolume(volume);
}

float lastMasterAudioVolume() { return last; }

// An empty function restores the direct path.
void setMasterVolumeSink(std::function<void(float)> s) { sink() = std::move(s); }

} // namespace rv::game
