/*
 * Drives a simulated ad network through loading, showing, clicking, expiry and closing, and checks
 * a file-backed analytics sink. In the network tests a request is cached, time is moved by hand
 * with advance(), and the callbacks that arrive in a Recorder are compared as an exact sequence.
 * Callbacks come on the network's own thread, so the Recorder's lists are shared between threads
 * and guarded by its mutex. Listeners have to be removed before the Recorder is destroyed.
 */
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/ui/UiButton.h"
#include "game/platform/FileAnalytics.h"
#include "game/platform/LocalAdNetwork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace rv::game::test {
namespace {

// Records every callback with the thread it came on.
struct Recorder : InterstitialListener, RewardedVideoListener {
    // Guards both vectors below: note() fills them on the delivery thread while the test thread
    // reads and empties them.
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    // Both entries are added under one lock, so the same position in calls and threads belongs to
    // the same callback.
    void note(std::string c) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(c));
        threads.push_back(std::this_thread::get_id());
    }
    // Hands over the calls and leaves both lists empty, so each expectation sees only what came
    // since the previous take().
    std::vector<std::string> take() {
        std::lock_guard lock(mutex);
        threads.clear();
        return std::exchange(calls, {});
    }
    void onInterstitialLoaded(bool) override { note("i.loaded"); }
    void onInterstitialFailedToLoad() override { note("i.failed"); }
    void onInterstitialShowFailed() override { note("i.showFailed"); }
    void onInterstitialShown() override { note("i.shown"); }
    void onInterstitialClosed() override { note("i.closed"); }
    void onInterstitialClicked() override { note("i.clicked"); }
    void onInterstitialExpired() override { note("i.expired"); }
    void onRewardedVideoLoaded(bool) override { note("r.loaded"); }
    void onRewardedVideoFailedToLoad() override { note("r.failed"); }
    void onRewardedVideoShowFailed() override { note("r.showFailed"); }
    void onRewardedVideoShown() override { note("r.shown"); }
    void onRewardedVideoFinished(double, std::string) override { note("r.finished"); }
    // The flag goes into the recorded text, so a sequence tells a video watched to its end from
    // one closed early.
    void onRewardedVideoClosed(bool finished) override { note(finished ? "r.closed(end)" : "r.closed(early)"); }
    void onRewardedVideoExpired() override { note("r.expired"); }
    void onRewardedVideoClicked() override { note("r.clicked"); }
};

using Strings = std::vector<std::string>;

class LocalAdNetworkTest : public ::testing::Test {
protected:
    LocalAdNetworkTest() {
        net->initialize(std::string(48, 'a'), adkind::Both, true);
        net->setInterstitialListener(&rec);
        net->setRewardedVideoListener(&rec);
    }
    // This body runs before the members are destroyed, so the network lets go of rec while it
    // still exists.
    ~LocalAdNetworkTest() override {
        net->setInterstitialListener(nullptr);
        net->setRewardedVideoListener(nullptr);
    }
    void advance(double s, double step = 0.1) {
        // The small tolerance absorbs rounding: ten additions of 0.1 give slightly less than 1.0,
        // and without it advance(1.0) would take an eleventh step. A time that is no multiple of
        // the step is rounded up to a whole step.
        for (double t = 0; t < s - 1e-9; t += step) net->advance(step);
    }
    // Declared first, so it exists before the network and outlives the fixture's members; the ad
    // card is looked up in it.
    Engine engine;
    Recorder rec;
    std::shared_ptr<LocalAdNetwork> net = std::make_shared<LocalAdNetwork>();
};

TEST_F(LocalAdNetworkTest, LoadsAfterTheDelayAsConfiguredOrQueued) {
    net->config().loadDelaySeconds = 0.5;
    net->config().rewardedLoads = false;
    // The queued failure applies to one interstitial load, while the rewarded video fails through
    // the config above.
    net->queueLoadOutcome(adkind::Interstitial, false);
    net->cache(adkind::Both);
    advance(0.4);
    EXPECT_TRUE(rec.take().empty());
    // 0.4 and 0.1 together reach the 0.5 second delay, so both results arrive in this step.
    advance(0.1);
    EXPECT_EQ(rec.take(), (Strings{"i.failed", "r.failed"}));
    EXPECT_FALSE(net->isLoaded(adkind::Interstitial));
    // The queued outcome is used up, so this second request loads normally.
    net->cache(adkind::Interstitial);
    advance(0.5);
    EXPECT_EQ(rec.take(), Strings{"i.loaded"});
    EXPECT_TRUE(net->isLoaded(adkind::Interstitial));
    // Asking for both kinds needs both to be loaded, and the rewarded video failed.
    EXPECT_FALSE(net->isLoaded(adkind::Both));
}

TEST_F(LocalAdNetworkTest, CallbacksArriveOnTheNetworksOwnThread) {
    net->cache(adkind::Interstitial);
    advance(1.0);
    // The lock is needed because threads is read directly here, not through take().
    std::lock_guard lock(rec.mutex);
    ASSERT_EQ(rec.threads.size(), 1u);
    EXPECT_NE(rec.threads[0], std::this_thread::get_id());
}

TEST_F(LocalAdNetworkTest, InterstitialIsACardThePlayerCloses) {
    net->cache(adkind::Both);
    advance(1.0);
    rec.take();
    ASSERT_TRUE(net->show(adkind::Interstitial));
    EXPECT_FALSE(net->show(adkind::RewardedVideo)) << "one ad at a time";
    // No time passes, but callbacks still waiting are delivered before take() reads them.
    net->advance(0);
    EXPECT_EQ(rec.take(), Strings{"i.shown"});
    SceneNode* card = engine.findNode("/AdCard");
    ASSERT_NE(card, nullptr);
    auto* close = card->find("Close")->getComponent<UiButton>();
    // The button pointer is used after this minute, which works because the card stays up until it
    // is closed.
    advance(60);
    EXPECT_TRUE(rec.take().empty()) << "an interstitial stays until closed";
    ASSERT_TRUE(close->click());
    net->advance(0);
    EXPECT_EQ(rec.take(), Strings{"i.closed"});
    EXPECT_FALSE(net->isLoaded(adkind::Interstitial)) << "shown ads are used up";
    EXPECT_FALSE(net->show(adkind::Interstitial));
}

TEST_F(LocalAdNetworkTest, RewardedVideoFinishesOnlyAtItsEnd) {
    net->config().videoSeconds = 3;
    for (bool watch : {false, true}) {
        // Showing uses up the ad, so each pass has to load a new one.
        net->cache(adkind::RewardedVideo);
        advance(1.0);
        rec.take();
        ASSERT_TRUE(net->show(adkind::RewardedVideo));
        advance(2.0);
        // Of the 3 second video, the first pass ends it after 2 seconds, while the second lets the
        // remaining second run.
        if (!watch) net->endShown(false);
        else advance(1.0);
        net->advance(0);
        EXPECT_EQ(rec.take(), watch ? (Strings{"r.shown", "r.finished", "r.closed(end)"})
                                    : (Strings{"r.shown", "r.closed(early)"}));
        EXPECT_EQ(net->status().showing, 0);
    }
}

TEST_F(LocalAdNetworkTest, ShowFailureExpiryAndClicks) {
    net->cache(adkind::Both);
    advance(1.0);
    rec.take();
    net->failNextShow(adkind::Interstitial);
    // A failed show is reported twice, by the false result and by the callback checked below.
    EXPECT_FALSE(net->show(adkind::Interstitial));
    EXPECT_TRUE(net->expire(adkind::RewardedVideo));
    // The first call already removed the loaded video, so there is nothing left to expire.
    EXPECT_FALSE(net->expire(adkind::RewardedVideo));
    net->advance(0);
    EXPECT_EQ(rec.take(), (Strings{"i.showFailed", "r.expired"}));
    net->cache(adkind::Interstitial);
    advance(1.0);
    net->show(adkind::Interstitial);
    // A click does not close the ad; the closed callback comes from endShown().
    EXPECT_TRUE(net->clickShown());
    net->endShown(false);
    net->advance(0);
    EXPECT_EQ(rec.take(), (Strings{"i.loaded", "i.shown", "i.clicked", "i.closed"}));
}

TEST_F(LocalAdNetworkTest, NoCallsAfterTheListenerIsRemoved) {
    // Free-running delivery: callbacks may still be on their way when the listener goes away.
    net->setWaitForDelivery(false);
    // With no delay, each pass of the loop can produce a load and an expiry, which builds up work
    // for the delivery thread.
    net->config().loadDelaySeconds = 0;
    for (int i = 0; i < 200; ++i) {
        net->cache(adkind::Interstitial);
        net->advance(0.01);
        net->expire(adkind::Interstitial);
    }
    net->setInterstitialListener(nullptr);
    // Emptied after the removal, so anything recorded later came too late. The count varies from
    // run to run and serves only the failure message.
    const std::size_t seen = rec.take().size();
    net->cache(adkind::Interstitial);
    // Waiting is switched back on so that a callback still on its way would have arrived before
    // the final check.
    net->setWaitForDelivery(true);
    advance(1.0);
    EXPECT_TRUE(rec.take().empty()) << "after " << seen << " calls";
}

TEST(FileAnalytics, AppendsOneJsonLinePerEvent) {
    Engine engine;
    auto file = std::filesystem::temp_directory_path() / ("analytics_" + std::to_string(::getpid()) + ".jsonl");
    // The sink appends, so a file left by an earlier run would spoil the line counts.
    std::filesystem::remove(file);
    {
        // The inner scope destroys this sink before a second one opens the same file, which must
        // add to the contents, not replace them.
        FileAnalytics sink(file);
        sink.logAppOpen();
        sink.logEvent("Level \"1\"");
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 50; ++i) sink.logEvent("E");
            });
        // The threads use sink and t's captures by reference, so they must finish before the scope
        // ends.
        for (auto& t : threads) t.join();
        // 2 events from this thread and 4 times 50 from the others make 202; one lost between
        // threads would lower the count.
        EXPECT_EQ(sink.take().size(), 202u);
    }
    FileAnalytics again(file);
    again.logEvent("Next");
    std::ifstream in(file);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    // The 202 lines of the first sink and one from the second. The order of the threads' lines is
    // not fixed, but with equal text it does not matter.
    ASSERT_EQ(lines.size(), 203u);
    EXPECT_EQ(lines[0], R"({"event":"app_open","time":"2026-01-01 12:00:00"})");
    EXPECT_EQ(lines[1], R"({"event":"Level \"1\"","time":"2026-01-01 12:00:00"})");
    EXPECT_EQ(lines.back(), R"({"event":"Next","time":"2026-01-01 12:00:00"})");
    std::filesystem::remove(file);
}

} // namespace
} // namespace rv::game::test
