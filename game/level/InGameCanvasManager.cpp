/*
 * Switches between the driving canvas and one shared menu canvas, which serves as finish, crash,
 * shortcut or pause menu depending on its headline and visible buttons. The three menus that end a
 * run start CrashDelay, which fades the sound and then freezes the game; a pause freezes it at
 * once. From there resumeLevel undoes the freeze, respawnGame hands out the reward, and
 * restartLevel or goNextLevel loads a scene. The flags showAdOnce and restartGameOnce keep
 * repeated taps from starting a second ad or reload.
 */
#include "game/level/InGameCanvasManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/level/GameManager.h"
#include "game/level/LevelConstants.h"
#include "game/level/LifeManager.h"
#include "game/level/RunEndReport.h"
#include "game/level/Timer.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/SceneIndices.h"
#include "game/seams/Ads.h"
#include "game/seams/LevelFlow.h"
#include "game/seams/Mixer.h"
#include "game/seams/SceneChanges.h"
#include "game/settings/SoundManager.h"

#include <algorithm>
#include <string>

namespace rv::game {

rv::Ref<InGameCanvasManager> InGameCanvasManager::instance;

namespace {

template <class T>
void setShown(const rv::Ref<T>& ref, bool shown) {
    // An unset reference is skipped, so a scene can do without some of the buttons.
    if (T* c = ref.get()) c->node().setActive(shown);
}

// The cause or the breakdown under the headline (a scene without the report shows the headline alone).
RunEndReport* report() { return RunEndReport::instance.get(); }

void setShownNode(const rv::Ref<rv::SceneNode>& ref, bool shown) {
    if (rv::SceneNode* n = ref.get()) n->setActive(shown);
}

// Remaining time as the timer has it; a level without a timer never counts as timed out.
float timeLeft() {
    Timer* t = Timer::instance.get();
    // A value other than 0 is enough here: callers only compare with exactly 0.
    return t ? t->getTimeLeft() : 1.0f;
}

} // namespace

void InGameCanvasManager::awake() {
    instance = this;
    auto& prefs = rv::engine().prefs();
    soundcheck = prefs.getInt(keys::SoundCheck);
    setShown(mainCanvas, true);
    setShown(finishCanvas, false);
    showAdOnce = false;
    restartGameOnce = false;
    mainMenu = false;
    isFinish = false;
    adCountActivator = prefs.getInt(keys::AdCountActivator);
    adSelector = prefs.getInt(keys::AdSelector);
    adSwitch = prefs.getInt(keys::AdSwitch);
    // Other stored values fall back to the defaults: selector 1 shows an ad at every second
    // restart, and switch 0 leaves ads on.
    if (adSelector != 1 && adSelector != 2) adSelector = 1;
    if (adSwitch != 0 && adSwitch != 1) adSwitch = 0;
}

void InGameCanvasManager::showMenuCanvas() {
    setShown(mainCanvas, false);
    setShown(finishCanvas, true);
}

void InGameCanvasManager::setHeadline(const std::string& text) {
    if (pauseText) pauseText->text = text;
}

void InGameCanvasManager::stopAmbient() {
    if (SoundManager* s = SoundManager::instance.get()) s->stopAmbientSound();
}

// Only shows the money; GameManager::Finish has stored it before calling. The amount is kept in
// earnedMoney for the doubled headline in respawnGame.
void InGameCanvasManager::FinishMenu(int money) {
    earnedMoney = money;
    // CrashDelay counts up from here, so it has to be reset before the routine starts.
    lerpValue = 0;
    isFinish = true;
    // Asked once, so that the label and the button agree even if an ad finishes loading in
    // between.
    bool videoReady = ads().isRewardLoaded();
    startRoutine(CrashDelay());
    showMenuCanvas();
    setHeadline("GREAT! YOU EARNED: $" + std::to_string(money));
    if (videoReady && rewardButtonFinishText1) rewardButtonFinishText1->text = "TO GET 2 x $" + std::to_string(earnedMoney);
    setShown(nextLevelButton, true);
    setShown(resumeButton, false);
    setShown(rewardButtonCrash, false);
    setShown(rewardButtonFinish, videoReady);
    setShown(rewardButtonTime, false);
    if (RunEndReport* r = report()) r->finishShown(money);
}

void InGameCanvasManager::CrashMenu() {
    lerpValue = 0;
    bool videoReady = ads().isRewardLoaded();
    startRoutine(CrashDelay());
    showMenuCanvas();
    setHeadline("OOPS, GAME OVER!");
    setShown(nextLevelButton, false);
    setShown(resumeButton, false);
    setShown(rewardButtonFinish, false);
    if (!videoReady) {
        setShown(rewardButtonCrash, false);
        setShown(rewardButtonTime, false);
    } else if (timeLeft() == 0.0f) {
        setShown(rewardButtonCrash, false);
        setShown(rewardButtonTime, true);
    } else {
        setShown(rewardButtonCrash, true);  // the extra-time button stays as it was
    }
    if (RunEndReport* r = report()) r->crashShown();
}

void InGameCanvasManager::ShortcutMenu() {
    startRoutine(CrashDelay());
    showMenuCanvas();
    setHeadline("SHORTCUTS AREN'T ALLOWED!");
    setShown(nextLevelButton, false);
    setShown(resumeButton, false);
    setShown(rewardButtonCrash, false);
    setShown(rewardButtonFinish, false);
    setShown(rewardButtonTime, false);
    if (RunEndReport* r = report()) r->shortcutShown();
}

// Needs no CrashDelay: the player asked for the stop, so time and sound stop immediately. The
// mixer is only turned down here, not paused.
void InGameCanvasManager::PauseMenu() {
    rv::engine().time.timeScale = 0;
    mixer().setMasterVolume(0);
    showMenuCanvas();
    setShown(nextLevelButton, false);
    setShown(resumeButton, true);
    setShown(rewardButtonCrash, false);
    setShown(rewardButtonFinish, false);
    setShown(rewardButtonTime, false);
    setHeadline("GAME PAUSED");
    if (RunEndReport* r = report()) r->cleared();
}

// Lets the game run on for half a second behind the menu. The volume only falls from 1 to about
// 0.5 in that time, then drops to 0 with the freeze.
rv::Routine InGameCanvasManager::CrashDelay() {
    while (lerpValue < 0.5f) {
        lerpValue += rv::engine().time.deltaTime;
        mixer().setMasterVolume(std::clamp(1.0f - lerpValue, 0.0f, 1.0f));
        co_await rv::nextFrame();
    }
    // Comes after the loop because the loop counts frame time; freezing earlier could keep it from
    // reaching its end.
    rv::engine().time.timeScale = 0;
    mixer().setMasterVolume(0);
    mixer().setMasterPause(true);
}

void InGameCanvasManager::resumeLevel() {
    rv::engine().time.timeScale = 1;
    // With soundcheck at 1 the mixer stays as the menu left it, silent. The value is the one read
    // in awake.
    if (soundcheck != 1) {
        mixer().setMasterVolume(1);
        mixer().setMasterPause(false);
    }
    setShown(mainCanvas, true);
    setShown(finishCanvas, false);
    if (RunEndReport* r = report()) r->cleared();
}

void InGameCanvasManager::watchRewardAd() {
    // Ends the loop in CrashDelay at its next check, so the game freezes without waiting for the
    // rest of the half second.
    lerpValue = 0.5f;
    if (!ads().showRewardAd()) rv::log("Level: no AdManager for ShowRewardAd");
    // All three are hidden whether or not an ad was shown, so the reward cannot be asked for twice
    // from the same menu.
    setShown(rewardButtonCrash, false);
    setShown(rewardButtonFinish, false);
    setShown(rewardButtonTime, false);
}

// The reward depends on how the run ended: the money again after a finish, more time if the timer
// is at 0, otherwise a fresh set of lives. Only the last two return to driving.
void InGameCanvasManager::respawnGame() {
    if (isFinish) {
        if (GameManager* gm = GameManager::instance.get()) gm->saveRewardMoney();
        // saveRewardMoney has just added the same earnings once more, so 70 earned now reads 140.
        setHeadline("NICE! YOU EARNED: $" + std::to_string(addMoney(earnedMoney, earnedMoney)));
        setShown(rewardButtonFinish, false);
    } else if (timeLeft() == 0.0f) {
        // Time is added before the level resumes, so the timer does not run on from 0.
        if (Timer* t = Timer::instance.get()) t->addMoreTime();
        resumeLevel();
    } else {
        resumeLevel();
        if (LifeManager* lives = LifeManager::instance.get()) lives->resetLifes();
    }
}

void InGameCanvasManager::goNextLevel() {
    setShownNode(loadingImage, true);
    // The time scale belongs to the engine, not to the scene, so the menu's freeze is lifted
    // before the load.
    rv::engine().time.timeScale = 1;
    stopAmbient();
    // Left in the preferences because this object goes away with its scene; it tells the main menu
    // that the next level was asked for.
    rv::engine().prefs().setInt(keys::NextLevel, 1);
    sceneChanges().loadSceneWithLoadingScreen(scenes::MainMenu);
}

// Loads nothing yet: the flag makes restartLevel go to the main menu instead of reloading, so
// leaving can take the same way through showAdRestart.
void InGameCanvasManager::goMainMenu() { mainMenu = true; }

// Decides whether an ad comes before the restart. A set adSwitch means no ad; selector 2 asks for
// one each time; selector 1 alternates through the stored counter.
void InGameCanvasManager::showAdRestart() {
    if (adSwitch != 0) {
        restartLevel();
        return;
    }
    if (adSelector == 1) {
        // A stored 1 means the last restart asked for an ad, so this one goes without and stores
        // 0. The next finds 0, stores 1 and asks again.
        if (adCountActivator != 0) {
            rv::engine().prefs().setInt(keys::AdCountActivator, 0);
            restartLevel();
            return;
        }
        rv::engine().prefs().setInt(keys::AdCountActivator, 1);
    }
    // A second tap while the first ad is pending ends here.
    if (showAdOnce) return;
    showAdOnce = true;
    if (!ads().showInterstitialAd()) {
        // Without an ad manager nothing would ever continue the restart: continue it next frame,
        // as the ad manager does when it has no interstitial.
        rv::log("Level: no AdManager for ShowInterstitialAd; restarting without one");
        // Looks the manager up when it runs instead of keeping a pointer to this one, which may be
        // gone by then.
        rv::engine().post([] {
            if (InGameCanvasManager* menus = InGameCanvasManager::instance.get()) menus->restartLevel();
        });
    }
    setShownNode(loadingImage, true);
}

void InGameCanvasManager::restartLevel() {
    // Tested before the restart guard, so the way to the main menu stays open even after a restart
    // was requested.
    if (mainMenu) {
        setShownNode(loadingImage, true);
        rv::engine().time.timeScale = 1;
        stopAmbient();
        sceneChanges().loadSceneWithLoadingScreen(scenes::MainMenu);
        return;
    }
    if (restartGameOnce) return;
    // Never cleared here: the reloaded scene starts with its own manager, whose awake sets it to
    // false.
    restartGameOnce = true;
    setShownNode(loadingImage, true);
    rv::engine().time.timeScale = 1;
    // Reloading by build index starts the same level from scratch.
    if (rv::Scene* active = rv::engine().scenes().activeScene()) rv::engine().scenes().loadScene(active->buildIndex());
}

RV_REFLECT(InGameCanvasManager) {
    c.field("mainCanvas", &InGameCanvasManager::mainCanvas);
    c.field("finishCanvas", &InGameCanvasManager::finishCanvas);
    c.field("nextLevelButton", &InGameCanvasManager::nextLevelButton);
    c.field("resumeButton", &InGameCanvasManager::resumeButton);
    c.field("rewardButtonCrash", &InGameCanvasManager::rewardButtonCrash);
    c.field("rewardButtonFinish", &InGameCanvasManager::rewardButtonFinish);
    c.field("rewardButtonFinishText1", &InGameCanvasManager::rewardButtonFinishText1);
    c.field("rewardButtonTime", &InGameCanvasManager::rewardButtonTime);
    c.field("pauseText", &InGameCanvasManager::pauseText);
    c.field("loadingImage", &InGameCanvasManager::loadingImage);
    c.field("soundcheck", &InGameCanvasManager::soundcheck);
    c.field("showAdOnce", &InGameCanvasManager::showAdOnce);
    c.field("restartGameOnce", &InGameCanvasManager::restartGameOnce);
    c.field("mainMenu", &InGameCanvasManager::mainMenu);
    c.field("adCountActivator", &InGameCanvasManager::adCountActivator);
    c.field("adSelector", &InGameCanvasManager::adSelector);
    c.field("adSwitch", &InGameCanvasManager::adSwitch);
    c.field("lerpValue", &InGameCanvasManager::lerpValue);
    c.field("isFinish", &InGameCanvasManager::isFinish);
    c.field("earnedMoney", &InGameCanvasManager::earnedMoney);
    c.op("FinishMenu", &InGameCanvasManager::FinishMenu);
    c.op("ShortcutMenu", &InGameCanvasManager::ShortcutMenu);
    c.op("CrashMenu", &InGameCanvasManager::CrashMenu);
    c.op("restartLevel", &InGameCanvasManager::restartLevel);
    c.op("respawnGame", &InGameCanvasManager::respawnGame);
    c.op("PauseMenu", &InGameCanvasManager::PauseMenu);
    c.op("resumeLevel", &InGameCanvasManager::resumeLevel);
    c.op("goNextLevel", &InGameCanvasManager::goNextLevel);
    c.op("showAdRestart", &InGameCanvasManager::showAdRestart);
    c.op("goMainMenu", &InGameCanvasManager::goMainMenu);
    c.op("watchRewardAd", &InGameCanvasManager::watchRewardAd);
    // Registered as a routine, not an op, because it runs over several frames.
    c.routine("CrashDelay", &InGameCanvasManager::CrashDelay);
}

} // namespace rv::game
