#pragma once
// The front end's reward button (RewardAdManager) as the ad manager and the garage reach it.
// The services folder registers the default, which goes to the live RewardAdManager.
#include "engine/core/Engine.h"

namespace rv::game {

class RewardButton {
public:
    virtual ~RewardButton() = default;
    virtual void giveReward() = 0;
    virtual void showNoAdDialog() = 0;
    virtual void loadingAd() = 0;
    virtual void loadedAd() = 0;
    /// The button's copy of the player's money.
    virtual void setMoney(int money) = 0;
};

/// The current engine's reward button.
inline RewardButton& rewardButton() { return *rv::engine().service<RewardButton>(); }

} // namespace rv::game
