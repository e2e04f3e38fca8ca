#pragma once
// The main menu's reward button: watch a rewarded video, earn money in three tiers. Driven by
// the ad manager's hand-off while the main menu is current.
#include "engine/core/Behaviour.h"

namespace rv {
class UiText;
class SceneNode;
} // namespace rv

namespace rv::game {

class RewardAdManager : public Behaviour {
public:
    static Ref<RewardAdManager> instance;

    Ref<UiText> rewardButtonText;
    Ref<UiText> moneyText;
    Ref<SceneNode> noAdToWatchDialog;
    int rewardMoney1 = 0;
    int rewardMoney2 = 0;
    int rewardMoney3 = 0;
    int money = 0;
    int counter = 0;

    /// Bound to the reward button.
    void showRewardAd();
    // Called by the ad manager's hand-off.
    void giveReward();
    void loadingAd();
    void loadedAd();
    void showNoAdDialog();
    /// Bound to the no-video dialog's close button.
    void closeNoAdDialog();

    void awake() override;
    void onDestroy() override;

private:
    int tierAmount(int tier) const;
    void setLabel(const std::string& text);
};

} // namespace rv::game
