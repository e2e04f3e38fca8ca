// The services folder's answers to the ads and reward-button calls of other subsystems: the live
// AdManager and RewardAdManager.
#include "engine/base/Log.h"
#include "game/seams/Ads.h"
#include "game/seams/RewardButton.h"
#include "game/services/AdManager.h"
#include "game/services/RewardAdManager.h"

#include <memory>
#include <string>

namespace rv::game {
namespace {

// Looks up AdManager::instance on every call, so it follows whichever manager is live. The result
// of the two show calls says that a manager took the call, not that an ad appeared: showRewardAd()
// returns true even when no video is loaded.
struct LiveAds : Ads {
    bool isRewardLoaded() override {
        AdManager* ads = AdManager::instance.get();
        return ads && ads->IsRewardLoaded();
    }
    bool showRewardAd() override {
        AdManager* ads = AdManager::instance.get();
        if (ads) ads->ShowRewardAd();
        return ads != nullptr;
    }
    bool showInterstitialAd() override {
        AdManager* ads = AdManager::instance.get();
        if (ads) ads->ShowInterstitialAd();
        return ads != nullptr;
    }
};

// AdManager::update() has already cleared the flag that led to its call, so a call that finds no
// live button is logged and not repeated.
void callReward(void (RewardAdManager::*fn)(), const char* what) {
    if (RewardAdManager* reward = RewardAdManager::instance.get()) (reward->*fn)();
    else rv::log(std::string("AdManager: no live ") + what);
}

struct LiveRewardButton : RewardButton {
    void giveReward() override { callReward(&RewardAdManager::giveReward, "RewardAdManager.giveReward"); }
    void showNoAdDialog() override { callReward(&RewardAdManager::showNoAdDialog, "RewardAdManager.showNoAdDialog"); }
    void loadingAd() override { callReward(&RewardAdManager::loadingAd, "RewardAdManager.loadingAd"); }
    void loadedAd() override { callReward(&RewardAdManager::loadedAd, "RewardAdManager.loadedAd"); }
    // Takes an argument, so it cannot go through callReward(); without a live button the amount is
    // dropped silently.
    void setMoney(int money) override {
        if (RewardAdManager* reward = RewardAdManager::instance.get()) reward->money = money;
    }
};

// The constants exist for their initializers, which register the factories during static
// initialization.
const bool adsRegistered = rv::registerDefaultService<Ads>([](rv::Engine&) { return std::make_shared<LiveAds>(); });
const bool rewardRegistered =
    rv::registerDefaultService<RewardButton>([](rv::Engine&) { return std::make_shared<LiveRewardButton>(); });

} // namespace
} // namespace rv::game
