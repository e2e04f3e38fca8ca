#pragma once
// Calls from the front end into other subsystems' managers (ads, reward money, menu music,
// audio pause), each through the manager's live instance; tests can replace each call.
#include <functional>

namespace rv::game::links {

/// Asks the ad manager for an interstitial; false when no ad manager is live.
bool showInterstitialAd();
/// Sets the reward button's copy of the player's money, when a reward manager is live.
void setRewardMoney(int money);
/// Starts the main-menu music's fade-out; false when no music owner is live.
bool fadeMainMenuMusic();
/// Un-pauses the audio listener (the master pause).
void unpauseAudioListener();

/// Test seams: when set, called instead of the managers.
struct Overrides {
    std::function<bool()> showInterstitialAd;
    std::function<void(int)> setRewardMoney;
    std::function<bool()> fadeMainMenuMusic;
    std::function<void()> unpauseAudioListener;
};
Overrides& overrides();

} // namespace rv::game::links
