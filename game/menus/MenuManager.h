/*
 * Holds references to the screens, panels and vehicle nodes, which the scene fills in by reflected
 * name, and publishes itself through a static instance in awake. Navigation methods are reflected
 * as operations, so they can be invoked by name too.
 */
#pragma once
// Switches the main menu's panels; opens on the level selection after the next-level choice.
#include "engine/core/Behaviour.h"

namespace rv::game {

class AnimationManager;

class MenuManager : public rv::Behaviour {
public:
    static rv::Ref<MenuManager> instance;

    rv::Ref<rv::SceneNode> mainMenu;
    rv::Ref<rv::SceneNode> vehicleSelection;
    rv::Ref<rv::SceneNode> keyGenerationCanvas;
    rv::Ref<rv::SceneNode> levelSelection;
    rv::Ref<rv::SceneNode> settings;
    // mainPanel and exitPanel are switched only as a pair by the exit-panel methods.
    rv::Ref<rv::SceneNode> mainPanel;
    rv::Ref<rv::SceneNode> exitPanel;
    rv::Ref<rv::SceneNode> mainVehicle;
    rv::Ref<rv::SceneNode> selectionVehicle;
    rv::Ref<AnimationManager> animationManager;

    void awake() override;
    void start() override;

    void goMainMenu();
    void goVehicleSelect();
    void goLevelSelect();
    void goSettings();
    void goKeyGenerator();
    void activateExitPanel();
    void deactivateExitPanel();
};

} // namespace rv::game
