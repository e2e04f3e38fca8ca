#pragma once
// Plays the main menu's animated panel transitions by firing triggers on one animation controller.
#include "engine/core/Behaviour.h"
#include "engine/ui/Animator.h"

namespace rv::game {

class AnimationManager : public rv::Behaviour {
public:
    rv::Ref<rv::Animator> anim;

    // Trigger ids, computed from the trigger names when created.
    int toCar = 0;
    int toSettingsFromCar = 0;
    int toMenuFromVehicle = 0;
    int toSettingsFromMenu = 0;
    int toLevelSelect = 0;
    int toCarFromLevel = 0;
    int toMenuFromLevel = 0;
    int toSettingsFromLevel = 0;
    int toMenuFromSettings = 0;
    int toCarFromSettings = 0;
    int toExit = 0;
    int toMenuFromExit = 0;

    void awake() override;

    /// Jumps to the state "Levels" at once, without a transition.
    void playLevelSelectAnim();
    void playToCar();
    void playToSettingsFromCar();
    void playToMenuFromVehicle();
    void playToSettingsFromMenu();
    void playLevelSelect();
    void playToCarFromLevel();
    void playToMenuFromLevel();
    void playToSettingsFromLevel();
    void playToMenuFromSettings();
    void playToCarFromSettings();
    void playToExit();
    void playToMenuFromExit();

private:
    void fire(int id);
};

} // namespace rv::game
