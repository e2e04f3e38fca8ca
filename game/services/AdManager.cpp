/*
 * Runs the ad cycle of request, show, close and request again. SDK callbacks set atomic flags or
 * post work to the main thread, and update() takes the flags once a frame and passes them on to
 * the level, the reward button or the scene loader, chosen by sceneIndex. The first answer to the
 * interstitial request made in start(), good or bad, also sets off the first rewarded request.
 * After that a closed or expired ad asks for its successor, while a failed load waits for a later
 * scene load to be retried.
 */
#include "game/services/AdManager.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/PrefStore.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/AppSettings.h"
#include "game/platform/PrefKeys.h"
#include "game/platform/SceneIndices.h"
#include "game/seams/LevelFlow.h"
#include "game/seams/Mixer.h"
#include "game/seams/RewardButton.h"
#include "game/seams/SceneChanges.h"

namespace rv::game {

Ref<AdManager> AdManager::instance;

void AdManager::awake() {
    instance = this;
    engine_ = &engine();
    engine_->scenes().dontDestroyOnLoad(node());
    Ref<AdManager> self(this);
    // The handler stays in the engine's list after this object is destroyed, so it holds a Ref and
    // checks it instead of capturing this.
    engine_->scenes().sceneLoaded.push_back([self](Scene& scene, LoadMode) {
        AdManager* m = self.get();
        if (!m) return;
        // The active scene decides (an additive load leaves the active one as it was).
        Scene* active = engine().scenes().activeScene();
        m->onSceneLoaded(active ? active->buildIndex() : scene.buildIndex());
    });

    noAds = engine_->prefs().getInt(keys::NoAds, 0);
    consent = engine_->prefs().getInt(keys::Consent, 1);

    sdk_ = &adSdk();
    sdk_->setLogLevel(AdLogLevel::None);
    // With automatic caching off, ads are loaded by the explicit cache() calls in the two Request
    // methods.
    sdk_->setAutoCache(adkind::Interstitial, false);
    sdk_->setAutoCache(adkind::RewardedVideo, false);
    // Always granted: this object is switched on only once consent is settled.
    sdk_->initialize(appSetting("adAppKey"), adkind::Both, true);
    sdk_->setInterstitialListener(this);
    sdk_->setRewardedVideoListener(this);
}

void AdManager::onDestroy() {
    if (sdk_) {
        // After these return the SDK's thread makes no further calls into this object.
        sdk_->setInterstitialListener(nullptr);
        sdk_->setRewardedVideoListener(nullptr);
    }
    // A newer AdManager may already have taken over instance in its awake(); its entry must
    // survive the end of this one.
    if (instance.get() == this) instance.reset();
}

void AdManager::start() { RequestInterstitial(); }

void AdManager::onSceneLoaded(int buildIndex) {
    sceneIndex = buildIndex;
    if (scenes::isLevel(buildIndex)) {
        ExtraRequestInterstitial();
        ExtraRequestReward();
    } else if (buildIndex == scenes::MainMenu) {
        // update() drops rewardLoaded every frame of a level, so a video that arrived there is
        // announced again for the menu's button.
        if (sdk_ && sdk_->isLoaded(adkind::RewardedVideo)) rewardLoaded = true;
        ExtraRequestReward();
    }
}

// exchange(false) reads and clears a flag in one step, so a callback setting it at the same moment
// is not lost and each setting is acted on once. In a scene that matches neither branch, the flags
// of both branches stay pending.
void AdManager::update() {
    if (scenes::isLevel(sceneIndex) || sceneIndex == scenes::Loading) {
        if (giveReward.exchange(false)) levelFlow().respawnGame();
        // These three are news for the menu's button. Dropping them here keeps stale states from
        // reaching it on the return to the menu.
        rewardFailedForButton = false;
        rewardLoading = false;
        rewardLoaded = false;
        if (restartGame.exchange(false)) levelFlow().restartLevel();
    } else if (sceneIndex == scenes::MainMenu) {
        if (giveReward.exchange(false)) rewardButton().giveReward();
        if (rewardFailedForButton.exchange(false)) rewardButton().showNoAdDialog();
        // When both flags are pending, loadingAd() runs first, so the button ends in the loaded
        // state.
        if (rewardLoading.exchange(false)) rewardButton().loadingAd();
        if (rewardLoaded.exchange(false)) rewardButton().loadedAd();
        if (restartGame.exchange(false)) sceneChanges().activateLevelLoad();
    }
    if (interstitialClosed.exchange(false)) RequestInterstitial();
    if (rewardClosed.exchange(false)) RequestRewardBasedVideo();
}

// The caller's restart hangs on restartGame on every path: set here when nothing can be shown,
// otherwise by onInterstitialClosed() or onInterstitialShowFailed().
void AdManager::ShowInterstitialAd() {
    if (sdk_ && sdk_->isLoaded(adkind::Interstitial) && noAds == 0) {
        sdk_->show(adkind::Interstitial);
        logEvent("InterstitialShow");
    } else {
        restartGame = true;
    }
}

void AdManager::ShowRewardAd() {
    if (sdk_ && sdk_->isLoaded(adkind::RewardedVideo) && noAds == 0) {
        sdk_->show(adkind::RewardedVideo);
        logEvent("RewardShow");
    }
}

// Tests the same three conditions as ShowRewardAd(), so with noAds at 1 the answer is false even
// when a video is loaded.
bool AdManager::IsRewardLoaded() { return sdk_ && sdk_->isLoaded(adkind::RewardedVideo) && noAds == 0; }

// Changes this object's copy only; the stored preference that awake() reads is not written here.
void AdManager::setNoAds() { noAds = 1; }

// sdk_ is null until awake() has run. noAds is not consulted: it holds back showing, not loading.
void AdManager::RequestInterstitial() {
    if (!sdk_) return;
    sdk_->cache(adkind::Interstitial);
    logEvent("InterstitialRequested");
}

void AdManager::RequestRewardBasedVideo() {
    if (!sdk_) return;
    log(std::string("IS REWARD Loaded? - ") + (sdk_->isLoaded(adkind::RewardedVideo) ? "True" : "False"));
    sdk_->cache(adkind::RewardedVideo);
    logEvent("RewardRequested");
}

// Clearing the flag allows one retry per failure: after a failed load the next level load sends a
// request, and a further level load sends none unless that request has failed too.
void AdManager::ExtraRequestInterstitial() {
    if (!interstitialFailed.exchange(false)) return;
    log("INTERSTITIAL EXTRA Request 2");
    RequestInterstitial();
}

void AdManager::ExtraRequestReward() {
    if (!rewardFailed.exchange(false)) return;
    log("REWARD EXTRA Request 2");
    RequestRewardBasedVideo();
}

// --- Listeners. They may run on the SDK's thread: they set atomic flags and hand everything
// else (volume, SDK requests, analytics) to the main thread, where it lands before the next
// hand-off.

void AdManager::toMainThread(std::function<void(AdManager&)> task) {
    Ref<AdManager> self(this);
    Engine* e = engine_ ? engine_ : &engine();
    // The task is dropped if the object is gone by the time the main thread gets to it.
    e->post([self, task = std::move(task)] {
        if (AdManager* m = self.get()) task(*m);
    });
}

// Only the pointer is captured, so name must outlive the queued task, as a string literal does.
void AdManager::postEvent(const char* name) {
    toMainThread([name](AdManager& m) { m.logEvent(name); });
}

void AdManager::postVolume(float volume) {
    toMainThread([volume](AdManager&) { mixer().setMasterVolume(volume); });
}

void AdManager::logEvent(const char* name) { analytics().logEvent(name); }

void AdManager::onInterstitialLoaded(bool) {
    interstitialFailed = false;
    // exchange(true) returns false just once, so if the first load fails and a later one succeeds,
    // only the failure starts the rewarded request.
    if (!firstLoad.exchange(true)) toMainThread([](AdManager& m) { m.RequestRewardBasedVideo(); });
    postEvent("InterstitialLoaded");
}

void AdManager::onInterstitialFailedToLoad() {
    interstitialFailed = true;
    if (!firstLoad.exchange(true)) toMainThread([](AdManager& m) { m.RequestRewardBasedVideo(); });
    postEvent("InterstitialFailed");
}

void AdManager::onInterstitialShowFailed() {
    restartGame = true;
    postEvent("InterstitialShowFailed");
}

void AdManager::onInterstitialShown() {
    postVolume(0);
    postEvent("InterstitialShown");
}

void AdManager::onInterstitialClosed() {
    postVolume(1);
    restartGame = true;
    interstitialClosed = true;
    postEvent("InterstitialClosed");
}

void AdManager::onInterstitialClicked() { postEvent("InterstitialClicked"); }

void AdManager::onInterstitialExpired() {
    toMainThread([](AdManager& m) { m.RequestInterstitial(); });
    postEvent("InterstitialExpired");
}

void AdManager::onRewardedVideoLoaded(bool) {
    rewardFailed = false;
    // Withdraws a failure not yet handed over, so no "no ad" dialog appears once a video is there.
    rewardFailedForButton = false;
    rewardLoaded = true;
    postEvent("RewardLoaded");
}

// Two failure flags, because they are used up separately: rewardFailedForButton by the next
// hand-off, rewardFailed by ExtraRequestReward() at a scene load.
void AdManager::onRewardedVideoFailedToLoad() {
    rewardFailedForButton = true;
    rewardLoaded = false;
    rewardFailed = true;
    postEvent("RewardFailed");
}

void AdManager::onRewardedVideoShowFailed() { postEvent("RewardShowFailed"); }

void AdManager::onRewardedVideoShown() {
    postVolume(0);
    postEvent("RewardShown");
}

// The reward depends on this callback, not on the closing one. update() turns it into a respawn in
// a level or a giveReward() call in the menu.
void AdManager::onRewardedVideoFinished(double, std::string) {
    giveReward = true;
    postEvent("RewardRewarded");
}

void AdManager::onRewardedVideoClosed(bool) {
    // The video is used up: the button goes back to loading, and rewardClosed makes update()
    // request the next one.
    rewardLoading = true;
    rewardClosed = true;
    postVolume(1);
    postEvent("RewardClosed");
}

void AdManager::onRewardedVideoExpired() {
    toMainThread([](AdManager& m) { m.RequestRewardBasedVideo(); });
    postEvent("RewardExpired");
}

void AdManager::onRewardedVideoClicked() { postEvent("RewardClicked"); }

RV_REFLECT(AdManager) {
    c.field("noAds", &AdManager::noAds);
    c.field("consent", &AdManager::consent);
    c.field("sceneIndex", &AdManager::sceneIndex);
// Atomics are exposed through accessors instead of as plain fields. For firstLoad this gives the
// property "firstLoad" with get_firstLoad and set_firstLoad, so each name here needs its
// RV_AD_FLAG entry in the header.
#define RV_AD_FLAG_FIELD(f) c.property(#f, &AdManager::get_##f, &AdManager::set_##f);
    RV_AD_FLAG_FIELD(firstLoad)
    RV_AD_FLAG_FIELD(restartGame)
    RV_AD_FLAG_FIELD(rewardFailedForButton)
    RV_AD_FLAG_FIELD(rewardLoaded)
    RV_AD_FLAG_FIELD(rewardLoading)
    RV_AD_FLAG_FIELD(giveReward)
    RV_AD_FLAG_FIELD(interstitialClosed)
    RV_AD_FLAG_FIELD(rewardClosed)
    RV_AD_FLAG_FIELD(interstitialFailed)
    RV_AD_FLAG_FIELD(rewardFailed)
#undef RV_AD_FLAG_FIELD
    c.op("ShowInterstitialAd", &AdManager::ShowInterstitialAd);
    c.op("ShowRewardAd", &AdManager::ShowRewardAd);
    c.op("IsRewardLoaded", &AdManager::IsRewardLoaded);
    c.op("setNoAds", &AdManager::setNoAds);
    c.op("RequestInterstitial", &AdManager::RequestInterstitial);
    c.op("RequestRewardBasedVideo", &AdManager::RequestRewardBasedVideo);
    c.op("ExtraRequestInterstitial", &AdManager::ExtraRequestInterstitial);
    c.op("ExtraRequestReward", &AdManager::ExtraRequestReward);
}

} // namespace rv::game
