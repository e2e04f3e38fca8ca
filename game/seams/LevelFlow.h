#pragma once
// What the ad manager continues in a level once an ad ends: a respawn after a rewarded video,
// the restart after an interstitial. The level folder registers the default
// (InGameCanvasManager).
#include "engine/core/Engine.h"

namespace rv::game {

class LevelFlow {
public:
    virtual ~LevelFlow() = default;
    virtual void respawnGame() = 0;
    virtual void restartLevel() = 0;
};

/// The current engine's level flow.
inline LevelFlow& levelFlow() { return *rv::engine().service<LevelFlow>(); }

} // namespace rv::game
