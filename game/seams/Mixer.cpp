/*
 * Registers, at static initialisation, a default Mixer without state of its own that forwards
 * master volume and pause to the engine's audio system.
 */
#include "game/seams/Mixer.h"

#include "engine/audio/AudioSystem.h"

#include <memory>

namespace rv::game {
namespace {

struct AudioMixer : Mixer {
    void setMasterVolume(float volume) override { rv::AudioSystem::setMasterVolume(volume); }
    void setMasterPause(bool paused) override { rv::AudioSystem::setMasterPause(paused); }
};

const bool registered = rv::registerDefaultService<Mixer>([](rv::Engine&) { return std::make_shared<AudioMixer>(); });

} // namespace
} // namespace rv::game
