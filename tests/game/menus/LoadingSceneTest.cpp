// The loading scene's sequence and the level loader's stages, on the real loading scene.
#include "MenusFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/MainMenuLoader.h"
#include "game/platform/PrefKeys.h"

#include <chrono>
#include <thread>

namespace rv::game::test {
namespace {

// Runs the loading scene and the level loader frame by frame against a folder of scene files. A
// target is handed over through LoadScene, the loading scene becomes active at index 6, and the
// file is then read in the background until the target can take over. Simulated frame time drives
// holds and fades, while the read needs real time, so the waiting loops also sleep. The pending
// target belongs to the class and outlives scenes, which is why a test that goes on after a load
// puts it back to -1.
class LoadingSceneTest : public MenusTest {
protected:
    // The folder member is already built when this body runs. It must be set before the build
    // table is loaded from it.
    LoadingSceneTest() { engine.scenes().setScenesFolder(folder.dir); engine.scenes().loadBuildTable(); }

    // Looked up on each call, since every load of the loading scene brings a new manager and new
    // nodes.
    LoadingScreenManager* manager() { return engine.findObjectOfType<LoadingScreenManager>(); }
    UiText* text() { return comp<UiText>("/Canvas/LoadingText"); }
    UiImage* bar() { return comp<UiImage>("/Canvas/ProgressBar"); }
    UiImage* overlay() { return comp<UiImage>("/Canvas/FadeOverlay"); }

    /// Frames until the loading text reads "STARTING GAME..." (the background read takes real
    /// time); returns the number of frames it took, or -1.
    int framesUntilStarting(float dt) {
        for (int i = 0; i < 3000; ++i) {
            engine.frame(dt);
            // The scene index is tested first because a level can take over within the frame
            // itself. The loading text then no longer exists, and looking it up would fail.
            if (activeIndex() != 6 || text()->text == "STARTING GAME...") return i;
            // Gives the background read real time; without it the 3000 frames could run out before
            // the file is in.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return -1;
    }

    SceneFolder folder;
};

TEST_F(LoadingSceneTest, WithoutTargetShowsInitialScreenAndLoadsNothing) {
    // Loads the scene directly instead of through LoadScene, so the manager wakes with no target.
    engine.scenes().loadScene(6);
    frames(30);
    EXPECT_EQ(activeIndex(), 6);
    EXPECT_EQ(manager()->operation, nullptr);
    EXPECT_EQ(manager()->runningRoutineCount(), 0u);
}

TEST_F(LoadingSceneTest, TargetsActivateAfterHoldAndFadeOnlyForTheMainMenu) {
    struct Row {
        int target;
        float minSeconds, maxSeconds;  // from "STARTING GAME..." to the target being active
    };
    const float dt = 1.0f / 60;
    // Only the main menu has a hold and a fade, about 0.5 s together. The limits of the other two
    // rows are not read, because those rows leave the loop early.
    for (Row row : {Row{1, 0.49f, 0.54f}, Row{3, 0.0f, 0.0f}, Row{2, 0.0f, 0.0f}}) {
        SCOPED_TRACE(row.target);
        engine.time.timeScale = 0;  // a frozen level hands over; the loading scene unfreezes
        LoadingScreenManager::LoadScene(row.target);
        EXPECT_EQ(LoadingScreenManager::pending().sceneToLoad, row.target);
        EXPECT_EQ(LoadingScreenManager::pending().backgroundLoadingPriority, LoadingScreenManager::ThreadPriority::High);
        frames(1);
        ASSERT_EQ(activeIndex(), 6);
        EXPECT_EQ(engine.time.timeScale, 1.0f);
        EXPECT_EQ(text()->text, "LOADING...");
        EXPECT_EQ(bar()->fillAmount, 0.0f);
        EXPECT_TRUE(overlay()->node().activeSelf());

        ASSERT_GE(framesUntilStarting(dt), 0);
        EXPECT_EQ(LoadingScreenManager::pending().backgroundLoadingPriority, LoadingScreenManager::ThreadPriority::High);
        if (row.target != 1) {
            // Allowed in the frame the load was ready and applied at its end: no hold, no fade.
            EXPECT_EQ(activeIndex(), row.target);
            continue;
        }
        ASSERT_EQ(activeIndex(), 6) << "the main menu waits behind the completion visuals";
        EXPECT_FLOAT_EQ(bar()->fillAmount, 0.9f);
        // Kept from before the loop. It belongs to the loading scene, so it may be used only while
        // index 6 is active.
        UiImage* cover = overlay();
        int held = 0;
        float lastAlpha = -1;
        bool rising = true;
        while (activeIndex() == 6 && held < 200) {
            engine.frame(dt);
            // Counted before the check, so the frame in which the main menu takes over is
            // included.
            ++held;
            if (activeIndex() != 6) break;
            // The bar must rest at 0.9 for the first quarter second. The small margin leaves out
            // the frame that lands on 0.25 s: at 60 frames a second 14 are checked and the 15th is
            // not.
            if (held * dt < 0.25f - 1e-4f) {
                EXPECT_FLOAT_EQ(bar()->fillAmount, 0.9f);
            }
            // Skips the moment where the hold turns into the fade and begins with the 17th frame,
            // at about 0.283 s.
            if (held * dt > 0.27f) {
                rising = rising && cover->fadeAlpha() >= lastAlpha;
                lastAlpha = cover->fadeAlpha();
            }
        }
        EXPECT_TRUE(rising) << "fades out to the cover";
        // At this frame rate the two limits allow 30 to 32 frames.
        EXPECT_GE(held * dt, row.minSeconds);
        EXPECT_LE(held * dt, row.maxSeconds);
        EXPECT_EQ(activeIndex(), 1);
    }
}

TEST_F(LoadingSceneTest, LoadThatNeverFinishesKeepsTheScreenAndLeavesAnUnchangedBar) {
    LoadingScreenManager::LoadScene(4);  // a damaged file: progress stays at 0
    frames(3);
    ASSERT_EQ(activeIndex(), 6);
    for (int i = 0; i < 20; ++i) {
        // Real time for the background read to run into the damaged file, so the zero progress
        // below is not just a read that has hardly begun.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frames(1);
    }
    ASSERT_EQ(manager()->operation->progress(), 0.0f);
    bar()->fillAmount = 0.5f;  // equal progress must not touch the bar
    frames(20);
    EXPECT_EQ(activeIndex(), 6);
    EXPECT_EQ(bar()->fillAmount, 0.5f);
    EXPECT_EQ(text()->text, "LOADING...");
}

TEST_F(LoadingSceneTest, UnknownTargetIsLoggedAndTheScreenStays) {
    LoadingScreenManager::LoadScene(42);
    frames(10);
    EXPECT_EQ(activeIndex(), 6);
    // No operation may be left behind, or the manager would wait for a load that does not exist.
    EXPECT_EQ(manager()->operation, nullptr);
    EXPECT_TRUE(logged("LoadingScreenManager: scene 42 cannot be loaded"));
    EXPECT_EQ(text()->text, "LOADING...");
}

TEST_F(LoadingSceneTest, AdditiveLoadSwitchesTheListenerOffAndUnloadsTheLoadingScene) {
    Scene& keep = engine.scenes().createScene("Keep");
    SceneNode* listenerNode = keep.createNode("Listener");
    auto* listener = listenerNode->addComponent<AudioListener>();
    // Keeps the listener alive when the loading scene replaces the scene it was created in.
    engine.scenes().dontDestroyOnLoad(*listenerNode);
    LoadingScreenManager::LoadScene(3);
    frames(1);
    ASSERT_EQ(activeIndex(), 6);
    // Possible only now that a frame has brought the manager in, and needed before the load
    // completes, since the way the scenes are exchanged depends on it.
    manager()->loadSceneMode = LoadingScreenManager::LoadSceneMode::Additive;
    manager()->audioListener = listener;
    // The loading scene's own node serves as the sign of completion; the cap of 500 frames keeps a
    // failed unload from hanging the test.
    for (int i = 0; i < 500 && engine.findNode("/LoadingScreenManager"); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        frames(1);
    }
    EXPECT_EQ(engine.findNode("/LoadingScreenManager"), nullptr) << "loading scene unloaded";
    EXPECT_NE(engine.findNode("/LevelMarker"), nullptr);
    EXPECT_EQ(activeIndex(), 3);
    EXPECT_FALSE(listener->enabled());
}

TEST_F(LoadingSceneTest, LevelLoaderStagesWithAndWithoutInterstitial) {
    struct Row {
        const char* name;
        bool adManager;
    };
    for (Row row : {Row{"interstitial", true}, Row{"no ad manager", false}}) {
        SCOPED_TRACE(row.name);
        Scene& menu = engine.scenes().createScene("MainMenu", 1);
        SceneNode* cover = menu.createNode("Cover");
        auto* image = cover->addComponent<UiImage>();
        cover->setActive(false);
        auto* loader = menu.createNode("LevelLoader")->addComponent<LevelLoader>();
        loader->canvas = cover;
        loader->image = image;
        frames(1);
        ASSERT_EQ(LevelLoader::instance.get(), loader);

        int adsShown = 0;
        engine.setService<Ads>(nullptr);  // no ad manager: the live lookup finds none
        if (row.adManager) {
            engine.setService<Ads>(doubles);
            doubles->onInterstitial = [&] {
                ++adsShown;
                // The ad manager hands the close over in a later frame.
                engine.post([] { LevelLoader::instance->ActivateLevelLoad(); });
                return true;
            };
        }
        loader->LevelID(507);
        loader->LevelSceneName(3);
        EXPECT_EQ(prefs().getInt(keys::LevelID), 507);
        EXPECT_EQ(loader->sceneID2, 3);
        EXPECT_TRUE(cover->activeSelf());
        EXPECT_FLOAT_EQ(image->fadeAlpha(), 0.6f);
        EXPECT_EQ(adsShown, row.adManager ? 1 : 0);
        EXPECT_EQ(logged("LevelLoader.LevelSceneName - Error ADMANAGER INSTANCE"), !row.adManager);
        // Without an ad manager the wait starts at once; with one, when it hands over.
        EXPECT_EQ(loader->runningRoutineCount(), row.adManager ? 0u : 1u);
        const float dt = 0.05f;
        if (row.adManager) {
            // Runs the posted hand-over, which starts the loader's wait; until then no routine may
            // be running.
            engine.frame(dt);
            EXPECT_EQ(loader->runningRoutineCount(), 1u);
        }
        int framesToLoad = row.adManager ? 1 : 0;  // the hand-over frame's time counts
        while (activeIndex() == 1 && framesToLoad < 40) {
            engine.frame(dt);
            ++framesToLoad;
        }
        EXPECT_EQ(LoadingScreenManager::pending().sceneToLoad, 3);
        EXPECT_EQ(activeIndex(), 6);
        // Both rows must reach 8: without an ad all eight frames are run by the loop, with one the
        // hand-over frame counts as the first and seven follow.
        EXPECT_EQ(framesToLoad, 8) << "0.4 s of 0.05 s frames after the hand-over";
        // Clears the target so the next row cannot pass on a value left over from this one.
        LoadingScreenManager::pending().sceneToLoad = -1;
        engine.scenes().unloadAll();
    }
}

TEST_F(LoadingSceneTest, MainMenuLoaderLoadsTheMainMenuDirectly) {
    Scene& start = engine.scenes().createScene("Start", 0);
    start.createNode("Loader")->addComponent<MainMenuLoader>();
    frames(1);
    // Index 1 after a single frame shows that this start does not go through the loading scene at
    // index 6.
    EXPECT_EQ(activeIndex(), 1);
    EXPECT_NE(engine.findNode("/MenuMarker"), nullptr);
}

} // namespace
} // namespace rv::game::test
