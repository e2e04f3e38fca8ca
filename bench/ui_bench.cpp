// Cost of drawing the user interface: the main menu as the game loads it (every canvas of the
// scene), laid out and turned into quads (no GL), then also drawn on llvmpipe offscreen.
// Baselines in the same run: the layout walk alone, and an offscreen frame with no UI (clear
// and read-back only), so the painter's share shows as a ratio.
#include "engine/core/Engine.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/ui/OffscreenGl.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiPainter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace rv;

struct MainMenu {
    Engine engine;
    MainMenu() {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        engine.scenes().loadBuildTable();
        engine.installSystems();
        engine.scenes().loadScene("MainMenu");
        for (int i = 0; i < 90; ++i) engine.frame(1.0f / 60);  // past the opening fade
    }
};

void counters(benchmark::State& state, const UiPainter& p) {
    state.counters["canvases"] = static_cast<double>(p.stats().canvases);
    state.counters["quads"] = static_cast<double>(p.stats().quads);
    state.counters["drawCalls"] = static_cast<double>(p.stats().drawCalls);
    std::size_t most = 0;
    for (std::size_t n : p.stats().drawCallsPerCanvas) most = std::max(most, n);
    state.counters["maxDrawCallsPerCanvas"] = static_cast<double>(most);
    // Overdraw: the quads' area in window areas (software GL pays per blended pixel).
    double area = 0;
    const auto& v = p.vertices();
    for (std::size_t q = 0; q + 3 < v.size(); q += 4)
        area += std::fabs((v[q + 2].x - v[q].x) * (v[q + 2].y - v[q].y));
    state.counters["screensCovered"] = area / (1280.0 * 720.0);
}

void BM_LayoutOnly_MainMenu(benchmark::State& state) {
    MainMenu menu;
    UiLayout layout;
    for (auto _ : state) {
        layout.build(menu.engine);
        benchmark::DoNotOptimize(layout.elements().data());
    }
    state.counters["elements"] = static_cast<double>(layout.elements().size());
}
BENCHMARK(BM_LayoutOnly_MainMenu)->Unit(benchmark::kMicrosecond);

void BM_PainterBuild_MainMenu(benchmark::State& state) {
    MainMenu menu;
    UiPainter painter;
    for (auto _ : state) {
        painter.build(menu.engine, 1280, 720);
        benchmark::DoNotOptimize(painter.vertices().data());
    }
    counters(state, painter);
}
BENCHMARK(BM_PainterBuild_MainMenu)->Unit(benchmark::kMicrosecond);

void BM_EmptyOffscreenFrame(benchmark::State& state) {
    std::string error;
    auto gl = OffscreenGl::create(1280, 720, &error);
    if (!gl) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        gl->clear({0, 0, 0, 1});
        benchmark::DoNotOptimize(gl->readPixels().rgba.data());
    }
}
BENCHMARK(BM_EmptyOffscreenFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_PainterDraw_MainMenu(benchmark::State& state) {
    std::string error;
    auto gl = OffscreenGl::create(1280, 720, &error);
    if (!gl) return state.SkipWithError(error.c_str());
    MainMenu menu;
    auto painter = std::make_unique<UiPainter>();
    for (auto _ : state) {
        gl->clear({0, 0, 0, 1});
        painter->paint(menu.engine, 1280, 720);
        benchmark::DoNotOptimize(gl->readPixels().rgba.data());  // waits for the frame
    }
    counters(state, *painter);
    painter.reset();  // its GL objects go while the context lives
}
BENCHMARK(BM_PainterDraw_MainMenu)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
