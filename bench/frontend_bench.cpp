// Front end: from the level button press in the main menu to the level scene's first frame, in
// the headless run (level loader's 0.4 s wait in 1/60 s frames, the loading scene, the level
// file read in the background). The baseline, measured in the same run, is a blocking load of
// the same level file followed by one frame. Peak memory is the process's maximum resident set.
#include "BuildInfo.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/ui/UiButton.h"
#include "game/menus/LoadingScreenManager.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

const std::filesystem::path kScenes = std::filesystem::path(ROADVANE_BUILD_ASSET_DIR) / "scenes";
constexpr float kDt = 1.0f / 60;

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
}

struct Game {
    Game() {
        rv::Log::setEcho(false);
        engine.setPrefs(std::make_unique<rv::MemoryPrefStore>());
        engine.installSystems();
        engine.scenes().loadBuildTable();
    }
    rv::Engine engine;
};

void BM_LevelButtonToFirstLevelFrame(benchmark::State& state) {
    Game game;
    rv::Engine& e = game.engine;
    double frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        if (!e.scenes().loadSceneFileNow(kScenes / "mainmenu.json", &error, rv::LoadMode::Single, 1, "MainMenu")) {
            state.SkipWithError(error.c_str());
            return;
        }
        e.frame(kDt);
        e.findNode("/Menus/LevelSelectionCanvas")->setActive(true);
        auto* button = e.findNode("/Menus/LevelSelectionCanvas/Buttons/Level1")->getComponent<rv::UiButton>();
        rv::Log::clear();
        state.ResumeTiming();

        button->click();
        int n = 0;
        while (n < 100000) {
            rv::Scene* s = e.scenes().activeScene();
            bool inLevel = s && s->buildIndex() == 2;
            e.frame(kDt);
            ++n;
            if (inLevel) break;  // that frame was the level's first
        }
        frames += n;
        if (n >= 100000) state.SkipWithError("the level never became active");
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_LevelButtonToFirstLevelFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_BlockingLevelLoadBaseline(benchmark::State& state) {
    Game game;
    rv::Engine& e = game.engine;
    for (auto _ : state) {
        std::string error;
        if (!e.scenes().loadSceneFileNow(kScenes / "level1.json", &error, rv::LoadMode::Single, 2, "Level1")) {
            state.SkipWithError(error.c_str());
            return;
        }
        e.frame(kDt);
    }
    state.counters["peakMB"] = peakMegabytes();
}
BENCHMARK(BM_BlockingLevelLoadBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
