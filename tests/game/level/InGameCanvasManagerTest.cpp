// The in-level menus: buttons and headlines, the fade then freeze, the rewarded videos, the
// interstitial schedule and the ways out.
#include "BuildInfo.h"
#include "LevelFixture.h"

#include "game/level/GameManager.h"
#include "game/level/LifeManager.h"
#include "game/level/Timer.h"
#include "game/platform/PrefKeys.h"

namespace rv::game::test {
namespace {

class MenusTest : public LevelTest {
protected:
    // No GameManager or LifeManager is created here; tests that need one add it, and the others
    // drive the menus directly. The 40 seconds on the clock matter to the crash menu, which offers
    // to continue only while time is left.
    void SetUp() override {
        rig = MenuRig::build(scene);
        SceneNode* t = scene.createNode("Timer");
        timer = t->addComponent<Timer>();
        timer->timer = 40;
    }
    MenuRig rig;
    Timer* timer = nullptr;
};

TEST_F(MenusTest, EachMenuShowsItsHeadlineAndButtons) {
    struct Row {
        const char* what;
        bool video;
        float timeLeft;
        std::function<void(InGameCanvasManager&)> open;
        const char* headline;
        const char* buttons;  // N R C F T, '-' hidden; rows start from "NRCFT" all shown
    };
    // The reward buttons depend on a video being ready, and after a crash also on the clock: with
    // 40 seconds left both C and T are offered, at 0 only T, since continuing without time would
    // be pointless. Shortcut and pause offer no video even when one is ready.
    const Row rows[] = {
        {"finish, video", true, 40, [](auto& m) { m.FinishMenu(700); }, "GREAT! YOU EARNED: $700", "N--F-"},
        {"finish, no video", false, 40, [](auto& m) { m.FinishMenu(700); }, "GREAT! YOU EARNED: $700", "N----"},
        {"crash, video, time left", true, 40, [](auto& m) { m.CrashMenu(); }, "OOPS, GAME OVER!", "--C-T"},
        {"crash, video, time 0", true, 0, [](auto& m) { m.CrashMenu(); }, "OOPS, GAME OVER!", "----T"},
        {"crash, no video", false, 40, [](auto& m) { m.CrashMenu(); }, "OOPS, GAME OVER!", "-----"},
        {"shortcut", true, 40, [](auto& m) { m.ShortcutMenu(); }, "SHORTCUTS AREN'T ALLOWED!", "-----"},
        {"pause", true, 40, [](auto& m) { m.PauseMenu(); }, "GAME PAUSED", "-R---"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // All rows share one menu, so every button is switched on first. A menu that forgot to
        // hide a button would otherwise pass on what the row before it had hidden.
        for (auto* b : {&rig.menus->nextLevelButton, &rig.menus->resumeButton, &rig.menus->rewardButtonCrash,
                        &rig.menus->rewardButtonFinish, &rig.menus->rewardButtonTime})
            (*b)->node().setActive(true);
        // Closes the menu of the previous row and lets time run again, so each row opens its menu
        // from a playing level.
        rig.menus->resumeLevel();
        links->rewardReady = r.video;
        timer->timer = r.timeLeft;
        r.open(*rig.menus);
        EXPECT_TRUE(rig.menuShown());
        EXPECT_EQ(rig.headline(), r.headline);
        EXPECT_EQ(rig.buttons(), r.buttons);
    }
    // The label keeps the single amount, 700, and does the doubling in words. The later rows
    // opened other menus and have not changed it.
    EXPECT_EQ(rig.menus->rewardButtonFinishText1->text, "TO GET 2 x $700");
}

TEST_F(MenusTest, EndMenuFadesHalfASecondThenFreezesInSilence) {
    rig.menus->CrashMenu();
    const float dt = 0.1f;
    // Starts at the full volume of FakeLinks, so the very first frame already has to lower it.
    float lastVolume = 1;
    // Four frames of 0.1 seconds end at 0.4, just inside the half second, so the world must still
    // be running. The two frames after the loop pass 0.5, where time stops and the remaining
    // volume drops to 0.
    for (int k = 0; k < 4; ++k) {
        run(1, dt);
        EXPECT_EQ(engine.time.timeScale, 1.0f) << "the world runs on behind the menu";
        EXPECT_LT(links->volume, lastVolume);
        lastVolume = links->volume;
    }
    // The tolerance is a little more than one step of 0.1, so the check does not depend on whether
    // the fade counts the frame it starts in.
    EXPECT_NEAR(links->volume, 0.5f, 0.11f);
    EXPECT_FALSE(links->paused);
    run(2, dt);
    EXPECT_EQ(engine.time.timeScale, 0.0f);
    EXPECT_EQ(links->volume, 0.0f);
    EXPECT_TRUE(links->paused);
}

TEST_F(MenusTest, PauseFreezesAtOnceAndResumeKeepsSoundOffWhenSwitchedOff) {
    rig.menus->PauseMenu();
    EXPECT_EQ(engine.time.timeScale, 0.0f);
    EXPECT_EQ(links->volume, 0.0f);
    // With 1 the sound is switched off and with 2 it is on. Resuming restores the volume only for
    // 2; for 1 it stays at the 0 that the pause set.
    rig.menus->soundcheck = 1;
    rig.menus->resumeLevel();
    EXPECT_EQ(engine.time.timeScale, 1.0f);
    EXPECT_EQ(links->volume, 0.0f);
    EXPECT_FALSE(rig.menus->finishCanvas->node().activeSelf());
    rig.menus->soundcheck = 2;
    rig.menus->PauseMenu();
    rig.menus->resumeLevel();
    EXPECT_EQ(links->volume, 1.0f);
}

TEST_F(MenusTest, DoublingVideoStoresTheEarningsAgain) {
    prefs().setInt(keys::Money, 1000);
    prefs().setInt(keys::LevelMoney, 500);
    prefs().setInt(keys::TransportMoney, 200);
    prefs().setInt(keys::LevelID, 505);
    auto* gm = scene.createNode("GameManager")->addComponent<GameManager>();
    links->rewardReady = true;
    gm->setCheckpoint1();
    gm->Finish();
    EXPECT_EQ(prefs().getInt(keys::Money), 1700);
    run(40);
    // Only asks for the video and removes the reward button, so it cannot be asked for twice.
    // FakeLinks does not call back, so the test plays the end of the video itself with
    // respawnGame(), and only that call pays: 1700 + 700 = 2400.
    rig.menus->watchRewardAd();
    EXPECT_EQ(links->rewardShown, 1);
    EXPECT_EQ(rig.buttons(), "N----");
    rig.menus->respawnGame();
    EXPECT_EQ(prefs().getInt(keys::Money), 2400);
    EXPECT_EQ(rig.headline(), "NICE! YOU EARNED: $1400");
    EXPECT_EQ(engine.time.timeScale, 0.0f) << "the finish menu stays frozen";
}

// Both halves make the same two calls, watchRewardAd() and respawnGame(). What they give depends
// on the clock: with time left the run continues with the time it had, and from 0 the clock is set
// to 31.
TEST_F(MenusTest, ContinueAfterCrashRefillsLivesAndExtraTimeAfterTimeOut) {
    auto* lives = scene.createNode("LifeManager")->addComponent<LifeManager>();
    links->rewardReady = true;
    lives->collisionDetected();  // one-life mode: the crash menu
    run(40);
    EXPECT_EQ(engine.time.timeScale, 0.0f);
    // Read only after the freeze, because the clock keeps running during the fade and the value at
    // the moment of the crash would be too high.
    const float frozenAt = timer->getTimeLeft();
    EXPECT_LT(frozenAt, 40.0f - 0.5f) << "the clock ran on during the fade";
    rig.menus->watchRewardAd();
    rig.menus->respawnGame();
    EXPECT_EQ(engine.time.timeScale, 1.0f);
    EXPECT_FALSE(rig.menuShown());
    EXPECT_EQ(lives->i, 0);
    EXPECT_EQ(timer->getTimeLeft(), frozenAt) << "the time it had when the game froze";

    timer->timer = 0;
    rig.menus->CrashMenu();
    EXPECT_EQ(rig.buttons(), "----T");
    run(40);
    rig.menus->watchRewardAd();
    rig.menus->respawnGame();
    EXPECT_EQ(engine.time.timeScale, 1.0f);
    EXPECT_FLOAT_EQ(timer->getTimeLeft(), 31.0f);
}

TEST_F(MenusTest, InterstitialScheduleFollowsTheDownloadedSwitches) {
    struct Row {
        int adSwitch, adSelector, adCount;
        bool interstitial;
        // The -1 stands for a count that must stay as the row set it, not for a missing one.
        int storedCount;  // -1: not written
    };
    // With switch 0 and selector 1 the stored count alternates: 0 shows an ad and stores 1, then 1
    // shows none and stores 0. The last row falls back to the same 0 and 1, so its count of 1
    // gives no ad and stores 0.
    const Row rows[] = {
        {1, 2, 0, false, -1},  // restarts never show an interstitial
        {0, 2, 0, true, -1},   // every restart
        {0, 1, 0, true, 1},    // every second restart: this one, and the next goes without
        {0, 1, 1, false, 0},
        {7, 9, 0, true, 1},    // out of range: switch 0, selector 1
        {-1, 0, 1, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.adSwitch << "/" << r.adSelector << "/" << r.adCount);
        RowEngine row(*this);
        Engine& e = row.engine;
        Scene& s = row.scene;
        e.prefs().setInt(keys::AdSwitch, r.adSwitch);
        e.prefs().setInt(keys::AdSelector, r.adSelector);
        e.prefs().setInt(keys::AdCountActivator, r.adCount);
        MenuRig m = MenuRig::build(s);
        // The fake ads are shared by all rows, so the counter has to start again from 0.
        links->interstitialShown = 0;
        m.menus->showAdRestart();
        m.menus->showAdRestart();  // a second press while the ad is pending does nothing
        EXPECT_EQ(links->interstitialShown, r.interstitial ? 1 : 0);
        // Without an ad the restart is made at once. With one it waits for the ad to end, which
        // FakeLinks never reports, so the flag stays false.
        EXPECT_EQ(m.menus->restartGameOnce, !r.interstitial);
        EXPECT_EQ(m.loading->activeSelf(), true);
        // The count was written before the menu started, so an untouched count reads back as
        // adCount. The fallback of -1 would only appear if the key had been removed.
        EXPECT_EQ(e.prefs().findInt(keys::AdCountActivator).value_or(-1), r.storedCount == -1 ? r.adCount : r.storedCount);
    }
}

TEST_F(MenusTest, WaysOutSetTimeBackAndGoWhereChosen) {
    // The ways out are pressed in a frozen menu. Time must be set running again, or the next scene
    // would start frozen.
    engine.time.timeScale = 0;
    rig.menus->goNextLevel();
    EXPECT_EQ(engine.time.timeScale, 1.0f);
    EXPECT_EQ(prefs().getInt(keys::NextLevel), 1);
    EXPECT_EQ(links->loadsThroughLoading, std::vector<int>{1});

    engine.time.timeScale = 0;
    rig.menus->goMainMenu();
    rig.menus->restartLevel();
    rig.menus->restartLevel();  // no once-guard on the way to the main menu
    // The first entry is from goNextLevel() above; the other two were added by the calls since
    // then.
    EXPECT_EQ(links->loadsThroughLoading, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(engine.time.timeScale, 1.0f);

    // With this flag off, restartLevel() reloads the level itself instead of going through the
    // loading screen. It looks the level up by build index, so the table needs an entry for the
    // fixture's scene, index 2.
    rig.menus->mainMenu = false;
    engine.scenes().setBuildTable({{2, "Level1", "level1.json"}});
    rig.menus->restartLevel();
    EXPECT_TRUE(engine.scenes().hasPendingWork()) << "the level reloads by its build index";
    EXPECT_TRUE(rig.menus->restartGameOnce);
}

} // namespace
} // namespace rv::game::test

namespace rv::game::test {
namespace {

TEST_F(MenusTest, ASecondRestartInTheSameFrameReloadsNothingMore) {
    // The scene change has to happen for real here, so that the loaded level starts its own
    // GameManager and the starts can be counted.
    useLiveLinks();
    engine.scenes().setScenesFolder(std::string(ROADVANE_TEST_SOURCE_DIR) + "/../assets/scenes");
    engine.scenes().setBuildTable({{2, "Level1", "level1.json"}});
    prefs().setInt(keys::PlayCounter, 7);
    prefs().setInt(keys::LevelID, 501);
    rig.menus->mainMenu = false;
    rig.menus->restartLevel();
    rig.menus->restartLevel();
    // Drops what was recorded before the reload, so that only events of the new level are counted.
    events->take();
    run(3);
    ASSERT_TRUE(engine.scenes().activeScene());
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Level1");
    EXPECT_EQ(prefs().getInt(keys::PlayCounter), 8) << "the level started once";
    int starts = 0;
    // "LevelFinished…" also begins with "Level", so it has to be excluded to count starts alone.
    for (const std::string& e : events->take())
        if (e.rfind("Level", 0) == 0 && e.rfind("LevelFinished", 0) != 0) ++starts;
    EXPECT_EQ(starts, 1);
}

TEST_F(MenusTest, WithoutAnAdManagerTheRestartStillFollowsInTheNextFrame) {
    useLiveLinks();  // and no ad manager in this scene
    engine.scenes().setScenesFolder(std::string(ROADVANE_TEST_SOURCE_DIR) + "/../assets/scenes");
    engine.scenes().setBuildTable({{2, "Level1", "level1.json"}});
    EXPECT_FALSE(ads().isRewardLoaded());
    // A Ref turns empty when its object is destroyed, which makes the reload visible. The plain
    // pointers in rig must not be used after the frame below.
    Ref<InGameCanvasManager> menus = rig.menus;
    // Switch 0 with selector 2 asks for an ad at every restart, so the restart has to take the
    // path that waits for one.
    menus->adSwitch = 0;
    menus->adSelector = 2;
    menus->showAdRestart();
    EXPECT_FALSE(menus->restartGameOnce);
    EXPECT_TRUE(rig.loading->activeSelf());
    engine.frame(1.0f / 60);  // the continuation runs at the start of the frame, the reload at its end
    EXPECT_FALSE(menus) << "the level was reloaded";
    ASSERT_TRUE(engine.scenes().activeScene());
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Level1");
}

} // namespace
} // namespace rv::game::test
