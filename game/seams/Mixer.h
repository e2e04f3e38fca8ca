#pragma once
// The audio mixer's master volume and pause, the one way scripts set them (the ad manager while
// an ad covers the game, the menus, the settings). The default goes to the engine's audio.
#include "engine/core/Engine.h"

namespace rv::game {

class Mixer {
public:
    virtual ~Mixer() = default;
    virtual void setMasterVolume(float volume) = 0;
    virtual void setMasterPause(bool paused) = 0;
};

/// The current engine's mixer.
inline Mixer& mixer() { return *rv::engine().service<Mixer>(); }

} // namespace rv::game
