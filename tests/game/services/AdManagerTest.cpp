/*
 * Drives an ad manager frame by frame against a simulated ad network and checks what reaches the
 * game, the network and the event log. One recorder stands in for the level, the reward button,
 * the level loader and the mixer, so its single call list also shows the order across them. A test
 * sets up load or show outcomes, activates the manager, advances frames or seconds, then takes
 * what was recorded. Taking also empties the call list, so each later check covers only what
 * happened since, and start-up calls must be taken before the step under test.
 */
#include "ServicesFixture.h"

#include "game/seams/LevelFlow.h"
#include "game/seams/Mixer.h"
#include "game/seams/RewardButton.h"
#include "game/seams/SceneChanges.h"
#include "game/services/AdManager.h"

#include <functional>

#include <thread>

namespace rv::game::test {
namespace {

// Records what the ad manager hands over to the level, the reward button, the level loader and
// the mixer.
struct HandoffRecorder : LevelFlow, RewardButton, SceneChanges, Mixer {
    std::vector<std::string> calls;
    std::vector<float> volumes;
    // Empty unless a test sets it, hence the check before the call; it runs on whichever thread
    // sets the volume.
    std::function<void(float)> onVolume;

    void respawnGame() override { calls.push_back("respawnGame"); }
    void restartLevel() override { calls.push_back("restartLevel"); }
    void giveReward() override { calls.push_back("giveReward"); }
    void showNoAdDialog() override { calls.push_back("showNoAdDialog"); }
    void loadingAd() override { calls.push_back("loadingAd"); }
    void loadedAd() override { calls.push_back("loadedAd"); }
    // Leaves no trace, so a test here cannot notice this call.
    void setMoney(int) override {}
    void loadSceneWithLoadingScreen(int) override {}
    // Recorded with a capital A, unlike the method's name; expected lists must use that spelling.
    void activateLevelLoad() override { calls.push_back("ActivateLevelLoad"); }
    void setMasterVolume(float v) override {
        volumes.push_back(v);
        if (onVolume) onVolume(v);
    }
    void setMasterPause(bool) override {}
};

class AdManagerTest : public ServicesTest {
protected:
    // The recorder exists by now, because member initializers run before this body. The same
    // object is registered under all four interfaces.
    AdManagerTest() {
        engine.setService<LevelFlow>(recorder);
        engine.setService<RewardButton>(recorder);
        engine.setService<SceneChanges>(recorder);
        engine.setService<Mixer>(recorder);
    }
    // Attaches the component while the node is inactive, so activation finds it in place. The node
    // owns the component: destroying the node ends the returned pointer.
    AdManager* make() {
        SceneNode* n = scene.createNode("AdManager");
        n->setActive(false);
        auto* ads = n->addComponent<AdManager>();
        n->setActive(true);
        return ads;
    }
    std::vector<std::string> takeCalls() { return std::exchange(recorder->calls, {}); }
    // Returns the requests since the last call. In the texts, 3 is the interstitial and 128 the
    // rewarded video.
    std::vector<std::string> requests() { return net->status(true).requests; }

    std::shared_ptr<HandoffRecorder> recorder = std::make_shared<HandoffRecorder>();
    // Must stay below recorder: members are initialized in declaration order, and this reference
    // is bound through that pointer. takeCalls() does not empty it, so volumes add up over a whole
    // test.
    std::vector<float>& volumes = recorder->volumes;
};

using Strings = std::vector<std::string>;

// The same flags mean different calls by scene: giveReward pays on the button in scene 1 but
// respawns the player in scenes 2, 5 and 6.
TEST_F(AdManagerTest, HandsEachFlagOnceToTheScriptOfTheCurrentScene) {
    struct Row {
        int sceneIndex;
        Strings expected;  // calls of one frame with all five flags set
    };
    const Row rows[] = {
        {1, {"giveReward", "showNoAdDialog", "loadingAd", "loadedAd", "ActivateLevelLoad"}},
        {2, {"respawnGame", "restartLevel"}},
        {5, {"respawnGame", "restartLevel"}},
        {6, {"respawnGame", "restartLevel"}},
        {0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("scene " + std::to_string(row.sceneIndex));
        AdManager* ads = make();
        // The first frame runs before any flag is set, and its calls are dropped, so start-up
        // cannot mix with the row's result.
        run();
        takeCalls();
        ads->sceneIndex = row.sceneIndex;
        // Pointers are listed because the loop has to write to the manager's own flags.
        for (auto* f : {&ads->giveReward, &ads->rewardFailedForButton, &ads->rewardLoading, &ads->rewardLoaded,
                        &ads->restartGame})
            *f = true;
        run();
        EXPECT_EQ(takeCalls(), row.expected);
        run();
        EXPECT_TRUE(takeCalls().empty()) << "each flag is acted on once";
        // Scene 0 keeps the flags for a scene with a handler; the others cleared them all.
        const bool kept = row.sceneIndex == 0;
        EXPECT_EQ(ads->giveReward.load(), kept);
        EXPECT_EQ(ads->rewardLoaded.load(), kept);
        EXPECT_EQ(ads->restartGame.load(), kept);
        if (kept) {
            // Getting all five calls here also proves that the two flags not checked above were
            // kept.
            ads->sceneIndex = 1;
            run();
            EXPECT_EQ(takeCalls(), rows[0].expected) << "flags from scene 0 reach the main menu";
        }
        // Without this, the next row would have two managers reporting to one recorder.
        engine.destroyImmediate(&ads->node());
    }
}

TEST_F(AdManagerTest, RequestChains) {
    // First frame: interstitial only; the first outcome brings the first rewarded request.
    net->queueLoadOutcome(adkind::Interstitial, false);
    // Outcomes are queued by kind, so this one waits until a rewarded video is requested.
    net->queueLoadOutcome(adkind::RewardedVideo, false);
    AdManager* ads = make();
    run();
    EXPECT_EQ(requests(), Strings{"cache 3"});
    runSeconds(1.1f);
    EXPECT_EQ(requests(), Strings{"cache 128"});
    EXPECT_TRUE(ads->firstLoad);
    EXPECT_TRUE(ads->interstitialFailed);
    runSeconds(1.1f);
    EXPECT_TRUE(ads->rewardFailed);
    EXPECT_TRUE(logged("IS REWARD Loaded? - False"));

    // Retries: the main menu retries only the rewarded video, a level scene both.
    net->queueLoadOutcome(adkind::RewardedVideo, false);
    ads->onSceneLoaded(1);
    EXPECT_EQ(requests(), Strings{"cache 128"});
    EXPECT_TRUE(ads->interstitialFailed);
    EXPECT_TRUE(logged("REWARD EXTRA Request 2"));
    // The interstitial is still marked as failed here, so the empty list shows that scene 6
    // retries nothing.
    ads->onSceneLoaded(6);
    EXPECT_TRUE(requests().empty());
    // The failure queued above arrives now and marks the rewarded video as failed again, which
    // scene 3 needs to request both.
    runSeconds(1.1f);
    ads->onSceneLoaded(3);
    EXPECT_EQ(requests(), (Strings{"cache 3", "cache 128"}));
    EXPECT_TRUE(logged("INTERSTITIAL EXTRA Request 2"));
    EXPECT_FALSE(ads->interstitialFailed);
    // Requesting cleared both failure marks and no outcome has come since; scene 4 would otherwise
    // retry, as the next test shows.
    ads->onSceneLoaded(4);
    EXPECT_TRUE(requests().empty()) << "nothing failed since";
}

TEST_F(AdManagerTest, ExtraRequestsAfterFailuresByTheSceneLoaded) {
    const struct {
        int buildIndex;
        Strings expected;
    } rows[] = {
        {0, {}},
        {1, {"cache 128"}},
        {2, {"cache 3", "cache 128"}},
        {3, {"cache 3", "cache 128"}},
        {4, {"cache 3", "cache 128"}},
        {5, {"cache 3", "cache 128"}},
        {6, {}},
    };
    net->config().loadDelaySeconds = 1000;  // no outcome interferes
    AdManager* ads = make();
    run();
    // Drops the first frame's interstitial request, which would otherwise count for the first row.
    requests();
    for (const auto& row : rows) {
        SCOPED_TRACE("build index " + std::to_string(row.buildIndex));
        // Set again for each row, because a retry clears the mark. The earlier requests are still
        // pending, which does not hold back a new one.
        ads->interstitialFailed = true;
        ads->rewardFailed = true;
        ads->onSceneLoaded(row.buildIndex);
        EXPECT_EQ(requests(), row.expected);
    }
}

// The first rewarded request waits for the interstitial's outcome and not for time: after 3 of
// 1000 seconds there is still only one request.
TEST_F(AdManagerTest, NoFirstOutcomeNoRewardedRequest) {
    net->config().loadDelaySeconds = 1000;
    make();
    runSeconds(3);
    EXPECT_EQ(requests(), Strings{"cache 3"});
}

TEST_F(AdManagerTest, InterstitialShownClosedAndRequestedAgain) {
    AdManager* ads = make();
    ads->sceneIndex = 2;
    // The two loads run one after the other, so this covers both delays.
    runSeconds(2.5f);  // both loaded
    takeEvents();
    requests();
    ads->ShowInterstitialAd();
    run(2);  // shown at the end of the first frame, the volume at the start of the next
    // The sound is muted while the ad is up and goes back to 1 on close.
    EXPECT_EQ(volumes, std::vector<float>{0});
    EXPECT_TRUE(takeCalls().empty());
    ASSERT_TRUE(net->endShown(false));
    run();  // the close arrives at the end of this frame
    run();  // volume, hand-off and the new request in the next
    EXPECT_EQ(volumes, (std::vector<float>{0, 1}));
    EXPECT_EQ(takeCalls(), Strings{"restartLevel"});
    EXPECT_EQ(requests(), (Strings{"show 3", "cache 3"}));
    EXPECT_EQ(takeEvents(), (Strings{"InterstitialShow", "InterstitialShown", "InterstitialClosed",
                                     "InterstitialRequested"}));
}

TEST_F(AdManagerTest, ContinuationRunsWithoutAnAdOrWhenTheShowFails) {
    AdManager* ads = make();
    ads->sceneIndex = 1;
    run();
    // With no ad to show, the continuation must still run, or the level load would wait forever.
    ads->ShowInterstitialAd();  // nothing loaded yet
    run();
    EXPECT_EQ(takeCalls(), Strings{"ActivateLevelLoad"});
    runSeconds(2.5f);
    takeCalls();
    net->failNextShow(adkind::Interstitial);
    ads->ShowInterstitialAd();
    // As with a successful show, the network's answer and the hand-off may fall in different
    // frames.
    run();
    run();
    EXPECT_EQ(takeCalls(), Strings{"ActivateLevelLoad"});
    EXPECT_EQ(takeEvents().back(), "InterstitialShowFailed");
}

TEST_F(AdManagerTest, NoAdsShowsNothingButStillRequests) {
    prefs().setInt("NoAds", 1);
    AdManager* ads = make();
    ads->sceneIndex = 1;
    runSeconds(2.5f);
    EXPECT_TRUE(net->isLoaded(adkind::RewardedVideo));
    // The network does hold a video, but the manager reports none once ads are turned off.
    EXPECT_FALSE(ads->IsRewardLoaded());
    takeCalls();
    ads->ShowInterstitialAd();
    ads->ShowRewardAd();
    run();
    EXPECT_EQ(takeCalls(), Strings{"ActivateLevelLoad"});
    EXPECT_EQ(net->status().showing, 0);
    // Nothing was taken earlier, so this covers the whole test: two loads and no show.
    EXPECT_EQ(requests(), (Strings{"cache 3", "cache 128"}));
}

TEST_F(AdManagerTest, RewardedVideoWatchedOrClosedEarly) {
    net->config().videoSeconds = 3;
    AdManager* ads = make();
    ads->sceneIndex = 1;
    runSeconds(2.5f);
    takeCalls();
    requests();
    // Closed before its end: no reward, the loading text, a new request.
    ads->ShowRewardAd();
    runSeconds(1);
    // False ends the video as not watched through.
    net->endShown(false);
    run(2);
    EXPECT_EQ(takeCalls(), Strings{"loadingAd"});
    EXPECT_EQ(requests(), (Strings{"show 128", "cache 128"}));
    // Watched to its end: paid first, then the loading text, in one frame.
    runSeconds(1.1f);
    EXPECT_EQ(takeCalls(), Strings{"loadedAd"});
    ads->ShowRewardAd();
    // 2.9 of the 3 seconds have passed, so nothing is paid yet; the next 0.2 carry it past the
    // end.
    runSeconds(2.9f);
    EXPECT_TRUE(takeCalls().empty());
    runSeconds(0.2f);
    EXPECT_EQ(takeCalls(), (Strings{"giveReward", "loadingAd"}));
    EXPECT_EQ(volumes, (std::vector<float>{0, 1, 0, 1}));
}

TEST_F(AdManagerTest, ExpiryRequestsAtOnce) {
    make();
    runSeconds(2.5f);
    requests();
    ASSERT_TRUE(net->expire(adkind::Interstitial));
    ASSERT_TRUE(net->expire(adkind::RewardedVideo));
    // No scene is loaded here, so the new requests come from the expiry itself.
    run(2);
    EXPECT_EQ(requests(), (Strings{"cache 3", "cache 128"}));
}

TEST_F(AdManagerTest, MainMenuLoadReportsAVideoThatIsReady) {
    AdManager* ads = make();
    ads->sceneIndex = 0;
    runSeconds(2.5f);
    // Scene 0 keeps this flag from the load, so it is cleared to prove that onSceneLoaded sets it.
    ads->rewardLoaded = false;
    ads->onSceneLoaded(1);
    EXPECT_TRUE(ads->rewardLoaded);
    // Scene 0 hands nothing over, so this call also shows that onSceneLoaded moved the manager on
    // to scene 1.
    run();
    EXPECT_EQ(takeCalls(), Strings{"loadedAd"});
}

// The listeners may run on any thread: flags are set at once, everything else is handed to the
// main thread and lands before the next hand-off.
TEST_F(AdManagerTest, ListenerCallsFromAnotherThreadLandOnTheMainThread) {
    AdManager* ads = make();
    ads->sceneIndex = 1;
    run();
    takeEvents();
    const auto mainThread = std::this_thread::get_id();
    // Starts as the id of no thread, so the comparison below also fails if the volume was never
    // set.
    std::thread::id volumeThread;
    recorder->onVolume = [&](float) { volumeThread = std::this_thread::get_id(); };
    std::thread t([&] {
        ads->onRewardedVideoShown();
        ads->onRewardedVideoFinished(1, "x");
        ads->onRewardedVideoClosed(true);
    });
    // No frame runs before the join, so the next checks see just what the listeners did
    // themselves.
    t.join();
    EXPECT_TRUE(ads->giveReward);
    EXPECT_TRUE(takeEvents().empty()) << "events are logged on the main thread";
    run();
    EXPECT_EQ(volumeThread, mainThread);
    EXPECT_EQ(takeCalls(), (Strings{"giveReward", "loadingAd"}));
    EXPECT_EQ(takeEvents(), (Strings{"RewardShown", "RewardRewarded", "RewardClosed", "RewardRequested"}));
}

TEST_F(AdManagerTest, StartsTheSdkWithTheKeyFromTheSettings) {
    make();
    // Read without running a frame, so the SDK has to be started during activation.
    auto st = net->status();
    EXPECT_TRUE(st.initialized);
    // The key is checked by its form alone. The length matters because the loop below would pass
    // on an empty key.
    EXPECT_EQ(st.appKey.size(), 48u);
    for (char c : st.appKey) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
}

} // namespace
} // namespace rv::game::test
