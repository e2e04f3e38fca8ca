#pragma once
// Starts a level from the main menu: covers the menu, lets an interstitial run, waits 0.4 s and
// loads the level scene through the loading scene.
#include "engine/core/Behaviour.h"
#include "engine/ui/UiImage.h"

namespace rv::game {

class LevelLoader : public rv::Behaviour {
public:
    static rv::Ref<LevelLoader> instance;

    rv::Ref<rv::SceneNode> canvas;  ///< covering layer shown while a level is being started
    rv::Ref<rv::UiImage> image;     ///< covering image on that layer
    int sceneID2 = 0;               ///< build index of the level scene being started

    void awake() override;

    /// Bound to the level buttons with the level's scene build index: start the level.
    void LevelSceneName(int sceneID);
    /// Bound to the level buttons with the level's id: store "LevelID".
    void LevelID(int oznakaLevel);
    /// Called by the ad manager once the interstitial has run or was skipped.
    void ActivateLevelLoad();
    /// Bound to the exit confirmation: quit the application.
    void Exit();

    rv::Routine LoadLevelAfterDelay();
};

} // namespace rv::game
