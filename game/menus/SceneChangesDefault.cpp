// The front end's answer to scene changes asked for elsewhere: the loading scene and the live
// LevelLoader.
#include "engine/base/Log.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/LoadingScreenManager.h"
#include "game/seams/SceneChanges.h"

#include <memory>

namespace rv::game {
namespace {

struct LiveSceneChanges : SceneChanges {
    void loadSceneWithLoadingScreen(int buildIndex) override { LoadingScreenManager::LoadScene(buildIndex); }
    void activateLevelLoad() override {
        if (LevelLoader* loader = LevelLoader::instance.get()) loader->ActivateLevelLoad();
        else rv::log("AdManager: no live LevelLoader.ActivateLevelLoad");
    }
};

const bool registered =
    rv::registerDefaultService<SceneChanges>([](rv::Engine&) { return std::make_shared<LiveSceneChanges>(); });

} // namespace
} // namespace rv::game
