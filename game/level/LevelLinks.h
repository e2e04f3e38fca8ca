#pragma once
// The level scripts' calls into other subsystems: the ad manager, the loading screen, the audio
// mixer and the vehicle package. Gathered behind one interface so that a unit test can stand in
// for them; the installed default goes to the live managers.
#include "engine/core/SceneNode.h"

#include <memory>

namespace rv::game {

class LevelLinks {
public:
    virtual ~LevelLinks() = default;

    // Ad manager.
    virtual bool isRewardLoaded();
    virtual void showRewardAd();
    virtual void showInterstitialAd();

    // A scene change through the loading scene.
    virtual void loadSceneWithLoadingScreen(int buildIndex);

    // Audio mixer.
    virtual void setMasterVolume(float volume);
    virtual void setMasterPause(bool paused);

    // Vehicle package.
    virtual void setControlEnabled(rv::SceneNode& vehicle, bool enabled);
    /// The vehicle drives as truck `k` (0 .. 4) of the garage: its mass, engine and brakes.
    virtual void driveAsGarageTruck(rv::SceneNode& vehicle, int k);
    /// Stops a body's movement (its linear velocity; the spin is left as it is).
    virtual void stopLinearVelocity(rv::SceneNode& body);
    /// The scene's chase camera follows `target` from now on.
    virtual void cameraSetTarget(rv::SceneNode& target);
    /// The given chase camera goes to its chase view, snapped behind its target.
    virtual void cameraChaseAndSnap(rv::SceneNode& camera);
};

/// The installed links (the default one until a test installs another).
LevelLinks& levelLinks();
/// Installs links; nullptr puts the default back.
void setLevelLinks(std::unique_ptr<LevelLinks> links);

} // namespace rv::game
