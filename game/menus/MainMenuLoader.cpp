/*
 * Loads the main menu scene directly by its name as soon as start runs.
 */
#include "game/menus/MainMenuLoader.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "game/menus/MenuTexts.h"

namespace rv::game {

void MainMenuLoader::start() { engine().scenes().loadScene(texts::MainMenuScene); }

RV_REFLECT(MainMenuLoader) {}

} // namespace rv::game
