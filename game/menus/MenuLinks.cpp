/*
 * Forwards front-end requests to whichever manager instance is live, or to a test's replacement
 * when one is set. Each call checks its override first and returns straight after it, so a
 * replaced call never looks up or touches the real manager.
 */
#include "game/menus/MenuLinks.h"

#include "engine/audio/AudioSystem.h"
#include "game/services/AdManager.h"
#include "game/services/RewardAdManager.h"
#include "game/settings/MainMenuMusicFade.h"

namespace rv::game::links {

// The function-local static is built on first use and shared by every caller, so a replacement
// stays in force until it is reset.
Overrides& overrides() {
    static Overrides o;
    return o;
}

bool showInterstitialAd() {
    if (overrides().showInterstitialAd) return overrides().showInterstitialAd();
    AdManager* ad = AdManager::instance.get();
    if (!ad) return false;
    ad->ShowInterstitialAd();
    return true;
}

void setRewardMoney(int money) {
    if (overrides().setRewardMoney) return overrides().setRewardMoney(money);
    if (RewardAdManager* reward = RewardAdManager::instance.get()) reward->money = money;
}

bool fadeMainMenuMusic() {
    if (overrides().fadeMainMenuMusic) return overrides().fadeMainMenuMusic();
    MainMenuMusicFade* music = MainMenuMusicFade::instance.get();
    if (!music) return false;
    music->fadeMainMenuMusic();
    return true;
}

void unpauseAudioListener() {
    if (overrides().unpauseAudioListener) return overrides().unpauseAudioListener();
    AudioSystem::setMasterPause(false);
}

} // namespace rv::game::links
