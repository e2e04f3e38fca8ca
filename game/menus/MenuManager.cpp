/*
 * Decides which menu screen is visible by switching scene nodes on and off. Each navigation method
 * shows its own screen and hides the other screens, so no record of the current screen is kept.
 * Leaving the garage or the level pages also resets them through their live instances, which puts
 * the garage back at position 0. Anything that depends on the garage's current position must
 * therefore be saved before navigating away.
 */
#include "game/menus/MenuManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/menus/AnimationManager.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/VehicleSelection.h"
#include "game/platform/PrefKeys.h"

#include <initializer_list>

namespace rv::game {

Ref<MenuManager> MenuManager::instance;

namespace {
// Nodes that are unassigned or gone are skipped, so a scene may leave some of them out.
void show(const Ref<SceneNode>& n, bool on) {
    if (SceneNode* p = n.get()) p->setActive(on);
}
void showAll(std::initializer_list<const Ref<SceneNode>*> nodes, bool on) {
    for (auto* n : nodes) show(*n, on);
}
void resetGarage() {
    if (VehicleSelection::instance) VehicleSelection::instance->ResetScript();
}
void resetLevelPages() {
    if (LevelSelection::instance) LevelSelection::instance->ResetScript();
}
} // namespace

void MenuManager::awake() { instance = this; }

// Stored NextLevel of 1 is a one-shot request: it is cleared before the level selection opens, so
// the next start with no new request lands on the main menu.
void MenuManager::start() {
    engine().time.targetFrameRate = 60;
    engine().time.vSyncCount = 0;
    PrefStore& prefs = engine().prefs();
    if (prefs.getInt(keys::NextLevel) == 1) {
        prefs.setInt(keys::NextLevel, 0);
        if (AnimationManager* a = animationManager.get()) a->playLevelSelectAnim();
        goLevelSelect();
        return;
    }
    showAll({&vehicleSelection, &keyGenerationCanvas, &levelSelection, &settings}, false);
    show(mainMenu, true);
}

void MenuManager::goMainMenu() {
    resetGarage();
    resetLevelPages();
    show(mainVehicle, true);
    show(mainMenu, true);
    showAll({&keyGenerationCanvas, &vehicleSelection, &levelSelection, &settings}, false);
}

void MenuManager::goVehicleSelect() {
    resetLevelPages();
    show(selectionVehicle, true);
    show(vehicleSelection, true);
    showAll({&keyGenerationCanvas, &mainMenu, &levelSelection, &settings}, false);
}

// Resets the garage but not the level pages; those are reset by the methods that lead away from
// them. The garage reset sets its counter to 0, so a chosen vehicle must already be in the store.
void MenuManager::goLevelSelect() {
    resetGarage();
    show(levelSelection, true);
    showAll({&keyGenerationCanvas, &mainMenu, &vehicleSelection, &settings}, false);
}

void MenuManager::goSettings() {
    resetGarage();
    resetLevelPages();
    show(settings, true);
    showAll({&keyGenerationCanvas, &mainMenu, &vehicleSelection, &levelSelection}, false);
}

// Hides both vehicle nodes as well as the screens. goMainMenu turns mainVehicle back on and
// goVehicleSelect turns selectionVehicle back on; the other screens leave them as they are.
void MenuManager::goKeyGenerator() {
    show(keyGenerationCanvas, true);
    showAll({&mainVehicle, &selectionVehicle, &mainMenu, &levelSelection, &settings, &vehicleSelection}, false);
}

// Swaps the two panels only; the screen nodes and the garage keep their state, so
// deactivateExitPanel returns to the same view.
void MenuManager::activateExitPanel() {
    show(exitPanel, true);
    show(mainPanel, false);
}

void MenuManager::deactivateExitPanel() {
    show(mainPanel, true);
    show(exitPanel, false);
}

RV_REFLECT(MenuManager) {
    c.field("mainMenu", &MenuManager::mainMenu);
    c.field("vehicleSelection", &MenuManager::vehicleSelection);
    c.field("keyGenerationCanvas", &MenuManager::keyGenerationCanvas);
    c.field("levelSelection", &MenuManager::levelSelection);
    c.field("settings", &MenuManager::settings);
    c.field("mainPanel", &MenuManager::mainPanel);
    c.field("exitPanel", &MenuManager::exitPanel);
    c.field("mainVehicle", &MenuManager::mainVehicle);
    c.field("selectionVehicle", &MenuManager::selectionVehicle);
    c.field("animationManager", &MenuManager::animationManager);
    c.op("goMainMenu", &MenuManager::goMainMenu);
    c.op("goVehicleSelect", &MenuManager::goVehicleSelect);
    c.op("goLevelSelect", &MenuManager::goLevelSelect);
    c.op("goSettings", &MenuManager::goSettings);
    c.op("goKeyGenerator", &MenuManager::goKeyGenerator);
    c.op("activateExitPanel", &MenuManager::activateExitPanel);
    c.op("deactivateExitPanel", &MenuManager::deactivateExitPanel);
}

} // namespace rv::game
