#pragma once
// Shared set-up of the front-end tests: an engine with an in-memory store, the real scene table
// (or a folder of small stand-in scenes), and replaced calls into the other subsystems.
#include "BuildInfo.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/menus/LoadingScreenManager.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/seams/Ads.h"
#include "game/seams/MenuMusic.h"
#include "game/seams/RewardButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace rv::game::test {

inline std::filesystem::path assetScenes() { return std::filesystem::path(ROADVANE_BUILD_ASSET_DIR) / "scenes"; }

/// Stand-ins for the ads, the reward button and the menu music; a test may replace each call.
struct MenuDoubles : Ads, RewardButton, MenuMusic {
    // A replacement must hold a callable: the overrides below call these members unchecked, and an
    // empty std::function throws.
    std::function<bool()> onInterstitial = [] { return false; };
    std::function<void(int)> onRewardMoney = [](int) {};
    std::function<bool()> onMusicFade = [] { return false; };

    bool isRewardLoaded() override { return false; }
    bool showRewardAd() override { return false; }
    bool showInterstitialAd() override { return onInterstitial(); }
    void giveReward() override {}
    void showNoAdDialog() override {}
    void loadingAd() override {}
    void loadedAd() override {}
    void setMoney(int money) override { onRewardMoney(money); }
    bool fadeOut() override { return onMusicFade(); }
};

class MenusTest : public ::testing::Test {
protected:
    MenusTest() {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        engine.installSystems();
        engine.scenes().loadBuildTable();
        doubles->onRewardMoney = [this](int m) { rewardMoney = m; };
        // One object is registered under three interfaces, so whichever service the game asks for,
        // the call reaches the members the test has set.
        engine.setService<Ads>(doubles);
        engine.setService<RewardButton>(doubles);
        engine.setService<MenuMusic>(doubles);
        sink = std::make_shared<MemoryAnalytics>();
        engine.setService<AnalyticsSdk>(sink);
        // The log is shared by the whole process. Taking the cursor last makes logged() skip lines
        // from earlier tests and from the set-up above.
        logCursor = Log::lines().size();
    }

    PrefStore& prefs() { return engine.prefs(); }
    void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    /// Loads the real main menu as the build table would, and runs its first frame.
    Scene& loadMainMenu() {
        std::string error;
        Scene* s = engine.scenes().loadSceneFileNow(assetScenes() / "mainmenu.json", &error, LoadMode::Single, 1, "MainMenu");
        EXPECT_NE(s, nullptr) << error;
        frames(1);
        return *s;
    }
    SceneNode* node(const std::string& path) {
        SceneNode* n = engine.findNode(path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }
    template <class T>
    T* comp(const std::string& path) {
        SceneNode* n = node(path);
        // A missing node has already been reported by node(), whose EXPECT does not stop the test;
        // the check here avoids following the null pointer.
        return n ? n->getComponent<T>() : nullptr;
    }
    bool logged(const std::string& line) {
        auto all = Log::lines();
        for (std::size_t i = logCursor; i < all.size(); ++i)
            if (all[i] == line) return true;
        return false;
    }
    int activeIndex() {
        Scene* s = engine.scenes().activeScene();
        return s ? s->buildIndex() : -100;
    }

    Engine engine;
    std::shared_ptr<MemoryAnalytics> sink;
    // Stays -1 until setMoney is first called, so a reward of 0 can be told from no call.
    int rewardMoney = -1;
    std::shared_ptr<MenuDoubles> doubles = std::make_shared<MenuDoubles>();
    std::size_t logCursor = 0;
};

/// A scenes folder of small stand-in scenes around the real loading scene.
class SceneFolder {
public:
    SceneFolder() {
        // The process id keeps test programs running side by side apart, and the counter separates
        // folders within one process, as in rv_menus_4711_0 and rv_menus_4711_1.
        dir = std::filesystem::temp_directory_path() / ("rv_menus_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(assetScenes() / "loading.json", dir / "loading.json");
        // Level1 and Level2 share one file, so only name and index tell them apart. Index 5 has no
        // row.
        write("build.json", R"({ "scenes": [
            { "index": 1, "name": "MainMenu", "file": "menu.json" },
            { "index": 2, "name": "Level1", "file": "level.json" },
            { "index": 3, "name": "Level2", "file": "level.json" },
            { "index": 4, "name": "Broken", "file": "broken.json" },
            { "index": 6, "name": "Loading", "file": "loading.json" } ] })");
        write("menu.json", R"({ "nodes": [ { "name": "MenuMarker" } ] })");
        write("level.json", R"({ "nodes": [ { "name": "LevelMarker" } ] })");
        // Cut off inside the array, so a load of index 4 meets a parse error rather than a missing
        // file.
        write("broken.json", R"({ "nodes": [ )");
    }
    ~SceneFolder() {
        // The error_code form reports failure without throwing, which matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The temporary stream closes at the end of the statement, so the file is complete on return;
    // an existing file is replaced.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::filesystem::path dir;

private:
    static int& counter() {
        static int c = 0;
        return c;
    }
};

} // namespace rv::game::test
