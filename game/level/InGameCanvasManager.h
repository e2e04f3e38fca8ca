#pragma once
// The level's two canvases: the driving canvas and the menu canvas that serves as finish, crash,
// shortcut and pause menu; the rewarded videos; and the ways out of the level.
#include "engine/core/Behaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"

namespace rv::game {

class InGameCanvasManager : public rv::Behaviour {
public:
    static rv::Ref<InGameCanvasManager> instance;

    rv::Ref<rv::Canvas> mainCanvas;
    rv::Ref<rv::Canvas> finishCanvas;
    rv::Ref<rv::UiButton> nextLevelButton;
    rv::Ref<rv::UiButton> resumeButton;
    rv::Ref<rv::UiButton> rewardButtonCrash;
    rv::Ref<rv::UiButton> rewardButtonFinish;
    rv::Ref<rv::UiText> rewardButtonFinishText1;
    rv::Ref<rv::UiButton> rewardButtonTime;
    rv::Ref<rv::UiText> pauseText;
    rv::Ref<rv::SceneNode> loadingImage;
    int soundcheck = 0;
    bool showAdOnce = false;
    bool restartGameOnce = false;
    bool mainMenu = false;
    int adCountActivator = 0;
    int adSelector = 1;
    int adSwitch = 1;
    float lerpValue = 0;
    bool isFinish = false;
    int earnedMoney = 0;

    void awake() override;

    // Called by the level controller, the lives and the ad manager.
    void FinishMenu(int money);
    void ShortcutMenu();
    void CrashMenu();
    void restartLevel();
    void respawnGame();

    // Bound to the canvases' buttons.
    void PauseMenu();
    void resumeLevel();
    void goNextLevel();
    void showAdRestart();
    void goMainMenu();
    void watchRewardAd();

    /// The menu fade: half a second of game time with the sound falling, then the freeze.
    rv::Routine CrashDelay();

private:
    void showMenuCanvas();
    void setHeadline(const std::string& text);
    void stopAmbient();
};

} // namespace rv::game
