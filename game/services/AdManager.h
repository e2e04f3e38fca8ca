#pragma once
// The single owner of the advertising SDK. Its listener callbacks (possibly on the SDK's thread)
// only set flags; the per-frame hand-off passes each flag, once, to the script that owns the
// consequence in the current scene. Kept alive across scene loads.
#include "engine/core/Behaviour.h"
#include "game/platform/AdSdk.h"

#include <atomic>
#include <functional>
#include <memory>

namespace rv {
class Engine;
class Scene;
enum class LoadMode;
} // namespace rv

namespace rv::game {

class AdManager : public Behaviour, public InterstitialListener, public RewardedVideoListener {
public:
    static Ref<AdManager> instance;

    int noAds = 0;
    int consent = 1;
    int sceneIndex = 0;

    // Flags: listeners set them from any thread, the hand-off clears them on the main thread.
    std::atomic<bool> firstLoad{false};
    std::atomic<bool> restartGame{false};
    std::atomic<bool> rewardFailedForButton{false};
    std::atomic<bool> rewardLoaded{false};
    std::atomic<bool> rewardLoading{false};
    std::atomic<bool> giveReward{false};
    std::atomic<bool> interstitialClosed{false};
    std::atomic<bool> rewardClosed{false};
    std::atomic<bool> interstitialFailed{false};
    std::atomic<bool> rewardFailed{false};

    // Called by other scripts (on AdManager::instance).
    /// Shows an interstitial when one is loaded and ads are on; otherwise the caller's
    /// continuation (restartGame) runs in the next frame.
    void ShowInterstitialAd();
    /// Shows a rewarded video when one is loaded and ads are on; otherwise nothing.
    void ShowRewardAd();
    /// True when a rewarded video can be shown now.
    bool IsRewardLoaded();
    void setNoAds();

    // Request chain.
    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void ExtraRequestInterstitial();
    void ExtraRequestReward();

    // InterstitialListener
    void onInterstitialLoaded(bool isPrecache) override;
    void onInterstitialFailedToLoad() override;
    void onInterstitialShowFailed() override;
    void onInterstitialShown() override;
    void onInterstitialClosed() override;
    void onInterstitialClicked() override;
    void onInterstitialExpired() override;
    // RewardedVideoListener
    void onRewardedVideoLoaded(bool precache) override;
    void onRewardedVideoFailedToLoad() override;
    void onRewardedVideoShowFailed() override;
    void onRewardedVideoShown() override;
    void onRewardedVideoFinished(double amount, std::string name) override;
    void onRewardedVideoClosed(bool finished) override;
    void onRewardedVideoExpired() override;
    void onRewardedVideoClicked() override;

    /// Runs after every scene load (also callable by tests with a build index).
    void onSceneLoaded(int buildIndex);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Reflection accessors of the atomic flags.
#define RV_AD_FLAG(f)                                   \
    bool get_##f() const { return f.load(); }          \
    void set_##f(bool v) { f.store(v); }
    RV_AD_FLAG(firstLoad)
    RV_AD_FLAG(restartGame)
    RV_AD_FLAG(rewardFailedForButton)
    RV_AD_FLAG(rewardLoaded)
    RV_AD_FLAG(rewardLoading)
    RV_AD_FLAG(giveReward)
    RV_AD_FLAG(interstitialClosed)
    RV_AD_FLAG(rewardClosed)
    RV_AD_FLAG(interstitialFailed)
    RV_AD_FLAG(rewardFailed)
#undef RV_AD_FLAG

private:
    /// Runs `task` on the main thread before the next hand-off (listeners may be on another thread).
    void toMainThread(std::function<void(AdManager&)> task);
    void postEvent(const char* name);
    void postVolume(float volume);
    void logEvent(const char* name);

    Engine* engine_ = nullptr;
    AdSdk* sdk_ = nullptr;  // the engine's, which outlives every script
};

} // namespace rv::game
