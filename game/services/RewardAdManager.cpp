/*
 * Runs the reward button: it asks the ad manager for a video, mirrors the ad's state in the
 * button's label and pays when giveReward is called. The counter selects the tier for both the
 * amount offered and the amount paid, and its progress is kept in preferences up to the third
 * tier. Showing an ad pays nothing by itself.
 */
#include "game/services/RewardAdManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/UiText.h"
#include "game/platform/PrefKeys.h"
#include "game/services/AdManager.h"
#include "game/menus/VehicleSelection.h"
#include "game/platform/Money.h"
#include "game/services/ServiceTexts.h"

#include <limits>

namespace rv::game {

Ref<RewardAdManager> RewardAdManager::instance;


void RewardAdManager::awake() {
    instance = this;
    PrefStore& prefs = engine().prefs();
    money = prefs.getInt(keys::Money);
    const int watched = prefs.getInt(keys::RewardAdWatched);
    // A stored value outside 0 to 2 is ignored, leaving the counter and the label as they were.
    if (watched >= 0 && watched <= 2) {
        counter = watched;
        setLabel(texts::LoadingVideoAdFor + std::to_string(tierAmount(counter)));
    }
}

void RewardAdManager::onDestroy() {
    // Cleared only if it still points here, so a newer object that has already registered itself
    // is kept.
    if (instance.get() == this) instance.reset();
}

// The counter goes on growing past 2, so every tier from 2 up pays the third amount, and negative
// tiers pay the first.
int RewardAdManager::tierAmount(int tier) const {
    if (tier <= 0) return rewardMoney1;
    if (tier == 1) return rewardMoney2;
    return rewardMoney3;
}

void RewardAdManager::setLabel(const std::string& text) {
    if (UiText* t = rewardButtonText.get()) t->text = text;
}

void RewardAdManager::showRewardAd() {
    AdManager* ads = AdManager::instance.get();
    if (!ads || !ads->IsRewardLoaded()) {
        setLabel(texts::NoVideoAd);
        return;
    }
    setLabel(texts::OpeningVideoAd);
    ads->ShowRewardAd();
}

void RewardAdManager::giveReward() {
    // The tier is taken before the counter moves on, so the amount paid is the one that was on
    // offer.
    const int tier = counter;
    // Stops at the largest int, since signed overflow is undefined.
    if (counter < std::numeric_limits<int>::max()) ++counter;
    PrefStore& prefs = engine().prefs();
    money = addMoney(money, tierAmount(tier));
    prefs.setInt(keys::Money, money);
    if (tier == 0) {
        prefs.setInt(keys::RewardAdWatched, 1);
        setLabel(texts::RewardPaid + std::to_string(rewardMoney2));
    } else if (tier == 1) {
        // Stored progress ends at 2; later rewards pay the third amount and leave this preference
        // alone.
        prefs.setInt(keys::RewardAdWatched, 2);
        setLabel(texts::RewardPaid + std::to_string(rewardMoney3));
    }
    if (UiText* t = moneyText.get()) t->text = "$" + std::to_string(money);
    // The vehicle selection has its own money field, which would otherwise keep the old total.
    if (VehicleSelection* v = VehicleSelection::instance.get()) v->money = money;
}

void RewardAdManager::loadingAd() { setLabel(texts::LoadingVideoAd); }

// After a first reward the counter is 1, so the next loaded ad offers rewardMoney2.
void RewardAdManager::loadedAd() { setLabel(texts::WatchVideoAdToGet + std::to_string(tierAmount(counter))); }

void RewardAdManager::showNoAdDialog() { setLabel(texts::NoVideoAd); }

void RewardAdManager::closeNoAdDialog() {
    if (SceneNode* d = noAdToWatchDialog.get()) d->setActive(false);
}

RV_REFLECT(RewardAdManager) {
    c.field("rewardButtonText", &RewardAdManager::rewardButtonText);
    c.field("moneyText", &RewardAdManager::moneyText);
    c.field("noAdToWatchDialog", &RewardAdManager::noAdToWatchDialog);
    c.field("rewardMoney1", &RewardAdManager::rewardMoney1);
    c.field("rewardMoney2", &RewardAdManager::rewardMoney2);
    c.field("rewardMoney3", &RewardAdManager::rewardMoney3);
    c.field("money", &RewardAdManager::money);
    c.field("counter", &RewardAdManager::counter);
    c.op("showRewardAd", &RewardAdManager::showRewardAd);
    c.op("giveReward", &RewardAdManager::giveReward);
    c.op("loadingAd", &RewardAdManager::loadingAd);
    c.op("loadedAd", &RewardAdManager::loadedAd);
    c.op("showNoAdDialog", &RewardAdManager::showNoAdDialog);
    c.op("closeNoAdDialog", &RewardAdManager::closeNoAdDialog);
}

} // namespace rv::game
