#pragma once
// Where the player's ears are (usually the camera). The first active listener places 3D sounds.
// The master volume and pause are global to the mixer and live on AudioSystem
// (AudioSystem::masterVolume(), setMasterVolume(), masterPause(), setMasterPause()).
#include "engine/core/Component.h"

namespace rv {

class AudioListener : public Component {
public:
    void onEnable() override;
    void onDisable() override;
};

} // namespace rv
