#pragma once
// Scene changes that go through the front end: a load behind the loading scene, and letting a
// held level load finish. The menus folder registers the default (LoadingScreenManager,
// LevelLoader).
#include "engine/core/Engine.h"

namespace rv::game {

class SceneChanges {
public:
    virtual ~SceneChanges() = default;
    /// Loads the scene of `buildIndex` behind the loading scene.
    virtual void loadSceneWithLoadingScreen(int buildIndex) = 0;
    /// The level loader's held load may finish now (after an interstitial).
    virtual void activateLevelLoad() = 0;
};

/// The current engine's scene changes.
inline SceneChanges& sceneChanges() { return *rv::engine().service<SceneChanges>(); }

} // namespace rv::game
