// The level's answer to the ad manager's continuations: the live InGameCanvasManager.
#include "engine/base/Log.h"
#include "game/level/InGameCanvasManager.h"
#include "game/seams/LevelFlow.h"

#include <memory>
#include <string>

namespace rv::game {
namespace {

// The instance is looked up at each call, so a continuation that arrives after a level change
// reaches whichever menus are live then; with none live, the call is logged and dropped.
void callMenus(void (InGameCanvasManager::*fn)(), const char* what) {
    if (InGameCanvasManager* menus = InGameCanvasManager::instance.get()) (menus->*fn)();
    else rv::log(std::string("AdManager: no live ") + what);
}

struct LiveLevelFlow : LevelFlow {
    void respawnGame() override { callMenus(&InGameCanvasManager::respawnGame, "InGameCanvasManager.respawnGame"); }
    void restartLevel() override { callMenus(&InGameCanvasManager::restartLevel, "InGameCanvasManager.restartLevel"); }
};

// The constant exists for its initialiser, which registers the factory during static
// initialisation.
const bool registered =
    rv::registerDefaultService<LevelFlow>([](rv::Engine&) { return std::make_shared<LiveLevelFlow>(); });

} // namespace
} // namespace rv::game
