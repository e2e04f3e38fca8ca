#pragma once
// A stand-in ad network behind the SDK interface, for the desktop game, tests and the harness.
// Loads succeed or fail after a delay, as configured (or as queued for the next load); a shown
// interstitial is a full-screen card that the player closes; a rewarded video runs for a few
// seconds and counts as finished only when it runs to its end. Callbacks are delivered on the
// network's own thread, as a real SDK's are.
//
// Time is driven from outside: advance(seconds) runs the clock (the engine calls it at the end
// of each frame with the frame's real seconds) and, by default, waits until the callbacks that
// fell due have been delivered, so runs are repeatable.
#include "engine/core/Object.h"
#include "game/platform/AdSdk.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rv {
class SceneNode;
}

namespace rv::game {

struct AdNetworkConfig {
    double loadDelaySeconds = 1.0;  ///< from a cache request to the load outcome
    bool interstitialLoads = true;  ///< outcome of a load when none is queued
    bool rewardedLoads = true;
    double videoSeconds = 5.0;      ///< length of a rewarded video
    double rewardAmount = 1.0;      ///< passed to the finished callback
    std::string rewardName = "reward";
    bool showCards = true;          ///< draw the full-screen card while an ad shows
};

class LocalAdNetwork final : public AdSdk, public std::enable_shared_from_this<LocalAdNetwork> {
public:
    explicit LocalAdNetwork(AdNetworkConfig config = {});
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // AdSdk
    void setLogLevel(AdLogLevel level) override;
    void setAutoCache(int adKinds, bool on) override;
    void initialize(const std::string& appKey, int adKinds, bool consentGiven) override;
    void setInterstitialListener(InterstitialListener* listener) override;
    void setRewardedVideoListener(RewardedVideoListener* listener) override;
    void cache(int adKinds) override;
    bool isLoaded(int adKinds) override;
    bool show(int adKinds) override;

    /// Advances the network's clock; delivers the callbacks that fall due on its thread.
    void advance(double seconds);
    /// Whether advance() waits for the delivery (true: repeatable runs; false: free-running).
    void setWaitForDelivery(bool on) { waitForDelivery_ = on; }

    // Test and harness controls (main thread).
    AdNetworkConfig& config() { return config_; }
    /// The outcome of the next load of `kind` (interstitial or rewarded), ahead of the config.
    void queueLoadOutcome(int kind, bool loads);
    /// The next show of `kind` fails (the loaded ad is used up).
    void failNextShow(int kind);
    /// Ends the ad on screen: the player closes it, or (rewarded) it is watched to the end.
    /// False when no ad is on screen.
    bool endShown(bool watchedToEnd);
    /// The loaded ad of `kind` expires. False when none is loaded.
    bool expire(int kind);
    /// The player clicks the ad on screen. False when none is on screen.
    bool clickShown();

    struct Status {
        bool initialized = false;
        std::string appKey;
        bool interstitialLoaded = false, rewardedLoaded = false;
        bool interstitialLoading = false, rewardedLoading = false;
        int showing = 0;            ///< ad kind on screen, 0 when none
        double videoRemaining = 0;  ///< seconds left of the video on screen
        std::vector<std::string> requests;  ///< "cache 3", "show 128", ... since the last take
    };
    Status status(bool takeRequests = false);

private:
    struct Slot {
        bool loaded = false;
        bool loading = false;
        double dueAt = 0;
        bool outcome = false;
        std::deque<bool> queued;
        bool failNextShow = false;
    };
    Slot& slot(int kind) { return kind == adkind::RewardedVideo ? rewarded_ : interstitial_; }
    void later(std::function<void()> callback);  // delivered at the next advance()
    void run();
    void openCard(int kind);
    void closeCard();
    void updateCard();

    AdNetworkConfig config_;
    bool waitForDelivery_ = true;
    bool initialized_ = false;
    std::string appKey_;
    double now_ = 0;
    Slot interstitial_, rewarded_;
    int showing_ = 0;
    double videoLeft_ = 0;
    std::vector<std::string> requests_;
    Ref<SceneNode> card_;
    std::vector<std::function<void()>> outbox_;  // callbacks waiting for the next advance()

    // Listeners: changed under listenerMutex_, which every delivery holds, so after a change
    // returns the old listener gets no further calls.
    std::mutex listenerMutex_;
    InterstitialListener* interstitialListener_ = nullptr;
    RewardedVideoListener* rewardedListener_ = nullptr;

    // The delivery thread and its queue.
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    std::size_t delivered_ = 0, queued_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace rv::game
