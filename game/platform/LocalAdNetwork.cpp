/*
 * Simulates an ad service inside the game, with timed loads and a card on screen for the ad shown.
 * Calls such as cache(), show() and endShown() change the state at once, but what listeners hear
 * goes through later() into outbox_. advance() moves the clock, settles loads and the running
 * video, then passes outbox_ to queue_; run() calls the listeners from there on its own thread, or
 * advance() does so on the web build. queueMutex_ covers the hand-over and listenerMutex_ the
 * listener pointers. The slots and outbox_ have no lock, so their callers belong on the thread
 * that runs advance().
 */
#include "game/platform/LocalAdNetwork.h"

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <cmath>

namespace rv::game {

LocalAdNetwork::LocalAdNetwork(AdNetworkConfig config) : config_(std::move(config)) {
#ifndef __EMSCRIPTEN__
    // Started in the constructor's body, when the members the thread uses are already initialised.
    thread_ = std::thread([this] { run(); });
#endif
}

LocalAdNetwork::~LocalAdNetwork() {
    {
        // Setting the flag under the lock keeps run() from missing it between testing its
        // condition and going to sleep. Callbacks already in queue_ are still delivered before the
        // join returns; those left in outbox_ are not.
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LocalAdNetwork::run() {
    std::unique_lock lock(queueMutex_);
    for (;;) {
        queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, nothing left
        auto callback = std::move(queue_.front());
        queue_.pop_front();
        // Released during the callback, so advance() can add to the queue while a listener is
        // busy.
        lock.unlock();
        {
            // Held for the whole callback: a setter called from another thread waits until it
            // ends, and after that the old listener is not called again.
            std::lock_guard listeners(listenerMutex_);
            callback();
        }
        lock.lock();
        // Counted after the callback has returned, so a waiting advance() knows the listener has
        // finished, not just started. The same condition variable wakes both sides, hence
        // notify_all.
        ++delivered_;
        queueChanged_.notify_all();
    }
}

void LocalAdNetwork::later(std::function<void()> callback) { outbox_.push_back(std::move(callback)); }

void LocalAdNetwork::setLogLevel(AdLogLevel) {}

void LocalAdNetwork::setAutoCache(int, bool) {}  // nothing is ever loaded unasked here

void LocalAdNetwork::initialize(const std::string& appKey, int, bool) {
    initialized_ = true;
    appKey_ = appKey;
    bool wellFormed = appKey.size() == 48;
    for (char c : appKey) wellFormed = wellFormed && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    // A malformed key is only logged; it is still stored and the network still counts as
    // initialised.
    if (!wellFormed) log("Ad network: the application key is not 48 lower-case hex characters");
}

void LocalAdNetwork::setInterstitialListener(InterstitialListener* listener) {
    std::lock_guard lock(listenerMutex_);
    interstitialListener_ = listener;
}

void LocalAdNetwork::setRewardedVideoListener(RewardedVideoListener* listener) {
    std::lock_guard lock(listenerMutex_);
    rewardedListener_ = listener;
}

void LocalAdNetwork::cache(int adKinds) {
    requests_.push_back("cache " + std::to_string(adKinds));
    for (int kind : {adkind::Interstitial, adkind::RewardedVideo}) {
        // The whole code must be present: 131 selects both kinds, while 1 selects neither, being
        // only part of 3.
        if ((adKinds & kind) != kind) continue;
        Slot& s = slot(kind);
        // A repeated request leaves the running load's due time alone and uses up no queued
        // outcome.
        if (s.loaded || s.loading) continue;
        s.loading = true;
        s.dueAt = now_ + config_.loadDelaySeconds;
        if (!s.queued.empty()) {
            // The outcome is fixed when the load starts, so one queued later applies to a later
            // load. Queued outcomes are used in order, one per load, before the configured
            // default.
            s.outcome = s.queued.front();
            s.queued.pop_front();
        } else {
            s.outcome = kind == adkind::Interstitial ? config_.interstitialLoads : config_.rewardedLoads;
        }
    }
}

bool LocalAdNetwork::isLoaded(int adKinds) {
    bool any = false, all = true;
    for (int kind : {adkind::Interstitial, adkind::RewardedVideo}) {
        if ((adKinds & kind) != kind) continue;
        any = true;
        all = all && slot(kind).loaded;
    }
    // Asking for both kinds needs both loaded; any makes a code that matches no kind give false
    // instead of true.
    return any && all;
}

bool LocalAdNetwork::show(int adKinds) {
    requests_.push_back("show " + std::to_string(adKinds));
    // Only the exact video code picks the video. A request for both means the interstitial, and
    // fails if that is not loaded even when a video is.
    const int kind = adKinds == adkind::RewardedVideo ? adkind::RewardedVideo : adkind::Interstitial;
    Slot& s = slot(kind);
    if (showing_ != 0 || !s.loaded) return false;
    // The ad is used up even if the show is then made to fail, so another cache() is needed either
    // way.
    s.loaded = false;
    if (s.failNextShow) {
        s.failNextShow = false;
        if (kind == adkind::Interstitial)
            later([this] { if (interstitialListener_) interstitialListener_->onInterstitialShowFailed(); });
        else
            later([this] { if (rewardedListener_) rewardedListener_->onRewardedVideoShowFailed(); });
        return false;
    }
    showing_ = kind;
    // Only a video runs out by itself; an interstitial stays until endShown() is called.
    videoLeft_ = kind == adkind::RewardedVideo ? config_.videoSeconds : 0;
    openCard(kind);
    if (kind == adkind::Interstitial)
        later([this] { if (interstitialListener_) interstitialListener_->onInterstitialShown(); });
    else
        later([this] { if (rewardedListener_) rewardedListener_->onRewardedVideoShown(); });
    return true;
}

void LocalAdNetwork::queueLoadOutcome(int kind, bool loads) { slot(kind).queued.push_back(loads); }

void LocalAdNetwork::failNextShow(int kind) { slot(kind).failNextShow = true; }

bool LocalAdNetwork::endShown(bool watchedToEnd) {
    if (showing_ == 0) return false;
    if (showing_ == adkind::Interstitial) {
        later([this] { if (interstitialListener_) interstitialListener_->onInterstitialClosed(); });
    } else {
        if (watchedToEnd) {
            // The reward is reported before the close, and only for a video watched to its end.
            // Amount and name are copied now because the callback runs later, possibly on the
            // other thread.
            later([this, amount = config_.rewardAmount, name = config_.rewardName] {
                if (rewardedListener_) rewardedListener_->onRewardedVideoFinished(amount, name);
            });
        }
        later([this, watchedToEnd] { if (rewardedListener_) rewardedListener_->onRewardedVideoClosed(watchedToEnd); });
    }
    // From here a second call returns false, so one ad can't report its closing twice.
    showing_ = 0;
    videoLeft_ = 0;
    closeCard();
    return true;
}

bool LocalAdNetwork::expire(int kind) {
    Slot& s = slot(kind);
    // An ad on screen can't expire, since show() has already cleared its loaded flag.
    if (!s.loaded) return false;
    s.loaded = false;
    if (kind == adkind::Interstitial)
        later([this] { if (interstitialListener_) interstitialListener_->onInterstitialExpired(); });
    else
        later([this] { if (rewardedListener_) rewardedListener_->onRewardedVideoExpired(); });
    return true;
}

bool LocalAdNetwork::clickShown() {
    if (showing_ == 0) return false;
    if (showing_ == adkind::Interstitial)
        later([this] { if (interstitialListener_) interstitialListener_->onInterstitialClicked(); });
    else
        later([this] { if (rewardedListener_) rewardedListener_->onRewardedVideoClicked(); });
    return true;
}

void LocalAdNetwork::advance(double seconds) {
    // Zero or negative time leaves the clock alone, but loads already due are still settled and
    // waiting callbacks sent.
    if (seconds > 0) now_ += seconds;
    for (int kind : {adkind::Interstitial, adkind::RewardedVideo}) {
        Slot& s = slot(kind);
        // The small tolerance absorbs rounding: ten steps of 0.1 add up to just under 1 and must
        // still reach a due time of 1.
        if (!s.loading || s.dueAt > now_ + 1e-9) continue;
        s.loading = false;
        s.loaded = s.outcome;
        if (kind == adkind::Interstitial) {
            if (s.outcome)
                later([this] { if (interstitialListener_) interstitialListener_->onInterstitialLoaded(false); });
            else
                later([this] { if (interstitialListener_) interstitialListener_->onInterstitialFailedToLoad(); });
        } else {
            if (s.outcome)
                later([this] { if (rewardedListener_) rewardedListener_->onRewardedVideoLoaded(false); });
            else
                later([this] { if (rewardedListener_) rewardedListener_->onRewardedVideoFailedToLoad(); });
        }
    }
    // Runs before the hand-over below, so the callbacks of a video that ends now go out in this
    // same call.
    if (showing_ == adkind::RewardedVideo && seconds > 0) {
        videoLeft_ -= seconds;
        if (videoLeft_ <= 1e-9) endShown(true);
        else updateCard();
    }
    if (outbox_.empty()) return;
    std::size_t target;
    {
        std::lock_guard lock(queueMutex_);
        for (auto& cb : outbox_) queue_.push_back(std::move(cb));
        // queued_ is a running total: with 5 queued so far and 2 added, target is 7, and the wait
        // below ends once delivered_ reaches 7.
        queued_ += outbox_.size();
        target = queued_;
    }
    // Emptied before the web build runs the callbacks, so a listener that calls show() leaves its
    // new callbacks here for the next advance().
    outbox_.clear();
#ifdef __EMSCRIPTEN__
    // The page has no threads: the callbacks are delivered here, in order, as the thread would.
    (void)target;
    std::lock_guard listeners(listenerMutex_);
    for (; !queue_.empty(); ++delivered_) {
        auto callback = std::move(queue_.front());
        queue_.pop_front();
        callback();
    }
    return;
#endif
    queueChanged_.notify_all();
    if (waitForDelivery_) {
        std::unique_lock lock(queueMutex_);
        // Blocks until the listeners have handled this batch; a listener that itself waits for
        // this thread would hang both.
        queueChanged_.wait(lock, [&] { return delivered_ >= target; });
    }
}

LocalAdNetwork::Status LocalAdNetwork::status(bool takeRequests) {
    Status st;
    st.initialized = initialized_;
    st.appKey = appKey_;
    st.interstitialLoaded = interstitial_.loaded;
    st.rewardedLoaded = rewarded_.loaded;
    st.interstitialLoading = interstitial_.loading;
    st.rewardedLoading = rewarded_.loading;
    st.showing = showing_;
    st.videoRemaining = showing_ == adkind::RewardedVideo ? std::max(0.0, videoLeft_) : 0;
    st.requests = requests_;
    // Cleared after the copy, so the next status lists only newer requests.
    if (takeRequests) requests_.clear();
    return st;
}

// --- The card: a full-screen canvas above everything else, in the scene that survives loads.

void LocalAdNetwork::openCard(int kind) {
    // Without a card the ad still counts as showing, and ends through endShown() or the video's
    // countdown.
    if (!config_.showCards || !Engine::hasCurrent()) return;
    closeCard();
    Scene& scene = engine().scenes().persistentScene();
    SceneNode* card = scene.createNode("AdCard");
    card->addComponent<Canvas>()->sortingOrder = 10000;
    auto* back = card->addComponent<UiImage>();
    back->color = Color{0.05f, 0.05f, 0.08f, 1};  // opaque: the screen below showed through as ghost text
    auto* rect = card->addComponent<UiRect>();
    rect->size = Vec3{1280, 720, 0};

    SceneNode* title = card->createChild("Title");
    auto* titleRect = title->addComponent<UiRect>();
    titleRect->size = Vec3{900, 120, 0};
    auto* titleText = title->addComponent<UiText>();
    titleText->text = kind == adkind::RewardedVideo ? "VIDEO AD" : "ADVERTISEMENT";
    titleText->fontSize = 64;
    titleText->bold = true;

    if (kind == adkind::RewardedVideo) {
        SceneNode* count = card->createChild("Countdown");
        auto* countRect = count->addComponent<UiRect>();
        countRect->anchor = Vec3{0.5f, 0.3f, 0};
        countRect->size = Vec3{600, 80, 0};
        count->addComponent<UiText>();
    }

    SceneNode* close = card->createChild("Close");
    auto* closeRect = close->addComponent<UiRect>();
    closeRect->anchor = Vec3{0.93f, 0.9f, 0};
    closeRect->size = Vec3{140, 70, 0};
    auto* closeImage = close->addComponent<UiImage>();
    closeImage->color = Color{0.85f, 0.85f, 0.85f, 1};
    auto* button = close->addComponent<UiButton>();
    // The button holds only a weak reference, so the card neither keeps the network alive nor
    // calls one that is gone. This needs the network to be owned by a shared_ptr; otherwise the
    // click does nothing.
    std::weak_ptr<LocalAdNetwork> weak = weak_from_this();
    button->onClick.addListener([weak] {
        if (auto self = weak.lock()) self->endShown(false);
    });
    SceneNode* label = close->createChild("Label");
    label->addComponent<UiRect>()->size = Vec3{140, 70, 0};
    auto* labelText = label->addComponent<UiText>();
    labelText->text = "CLOSE";
    labelText->color = Color{0, 0, 0, 1};
    // Must be set before updateCard(), which finds the card through it and writes the first
    // countdown text.
    card_ = card;
    updateCard();
}

void LocalAdNetwork::updateCard() {
    SceneNode* card = card_.get();
    if (!card) return;
    if (SceneNode* count = card->find("Countdown")) {
        // Rounded up, so 2.1 s left reads 3 and the count shows 0 only when no time is left.
        if (auto* t = count->getComponent<UiText>())
            t->text = "REWARD IN " + std::to_string(static_cast<int>(std::ceil(std::max(0.0, videoLeft_)))) + " S";
    }
}

void LocalAdNetwork::closeCard() {
    if (!Engine::hasCurrent()) return;
    if (SceneNode* card = card_.get()) engine().destroy(card);
    card_.reset();
}

} // namespace rv::game
