#pragma once
// The advertising service as the game sees it: one SDK with interstitials and rewarded videos,
// two listener interfaces, and ad kinds passed as integer codes. Only AdManager talks to it.
// Listener calls may arrive on the SDK's own thread, outside the frame.
#include <string>

namespace rv::game {

/// Ad-kind codes of the SDK (a bit set).
namespace adkind {
inline constexpr int Interstitial = 3;
inline constexpr int RewardedVideo = 128;
inline constexpr int Both = Interstitial + RewardedVideo;  // 131
} // namespace adkind

enum class AdLogLevel { None, Debug, Verbose };

/// Interstitial callbacks, in the SDK's slot order.
class InterstitialListener {
public:
    virtual ~InterstitialListener() = default;
    virtual void onInterstitialLoaded(bool isPrecache) = 0;
    virtual void onInterstitialFailedToLoad() = 0;
    virtual void onInterstitialShowFailed() = 0;
    virtual void onInterstitialShown() = 0;
    virtual void onInterstitialClosed() = 0;
    virtual void onInterstitialClicked() = 0;
    virtual void onInterstitialExpired() = 0;
};

/// Rewarded-video callbacks, in the SDK's slot order.
class RewardedVideoListener {
public:
    virtual ~RewardedVideoListener() = default;
    virtual void onRewardedVideoLoaded(bool precache) = 0;
    virtual void onRewardedVideoFailedToLoad() = 0;
    virtual void onRewardedVideoShowFailed() = 0;
    virtual void onRewardedVideoShown() = 0;
    virtual void onRewardedVideoFinished(double amount, std::string name) = 0;
    virtual void onRewardedVideoClosed(bool finished) = 0;
    virtual void onRewardedVideoExpired() = 0;
    virtual void onRewardedVideoClicked() = 0;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;
    virtual void setLogLevel(AdLogLevel level) = 0;
    virtual void setAutoCache(int adKinds, bool on) = 0;
    /// appKey: the 48 lower-case hex characters issued by the ad service.
    virtual void initialize(const std::string& appKey, int adKinds, bool consentGiven) = 0;
    /// nullptr unregisters. After the call returns, the old listener gets no further calls.
    virtual void setInterstitialListener(InterstitialListener* listener) = 0;
    virtual void setRewardedVideoListener(RewardedVideoListener* listener) = 0;
    /// Starts loading an ad of each kind in adKinds.
    virtual void cache(int adKinds) = 0;
    virtual bool isLoaded(int adKinds) = 0;
    /// Shows a loaded ad; false when none could be shown.
    virtual bool show(int adKinds) = 0;
};

/// The current engine's SDK: a LocalAdNetwork unless the program or a test put another in the
/// engine's AdSdk slot (engine().setService<AdSdk>(...)).
AdSdk& adSdk();

} // namespace rv::game
