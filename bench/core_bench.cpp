// Per-frame costs of the engine core: empty updates, waiting routines, scene file loading.
#include "engine/core/Engine.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneFile.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace rv;

// Reflected by name below because the scene file that bigScene() writes asks for this component by
// its type string; Waiter is only ever added from code.
class EmptyUpdate : public Behaviour {
public:
    void update() override {}
};
RV_REFLECT(EmptyUpdate) {}

class Waiter : public Behaviour {
public:
    // Never finishes: each resume goes straight back to waiting for the next frame, so one frame
    // costs one resume per routine.
    Routine Loop() {
        for (;;) co_await nextFrame();
    }
    // At 1/60 s a frame, 1e9 seconds is 6e10 frames, so the wait does not run out during a
    // measurement.
    Routine Sleep() { co_await waitSeconds(1e9); }
};

// A frame of the engine with nothing in it: the fixed cost the other figures include.
void BM_EmptyFrame(benchmark::State& state) {
    Engine engine;
    engine.scenes().createScene("Bench");
    // The step is a constant 1/60 s, so game time advances equally per iteration however long the
    // frame really takes.
    for (auto _ : state) engine.frame(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

// 10,000 live behaviours with an empty update; reported per update call.
void BM_UpdateBehaviours(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene.createNode("N")->addComponent<EmptyUpdate>();
    // One frame runs untimed, which keeps first-frame work for the new nodes out of the figure.
    engine.frame(1.0f / 60);
    for (auto _ : state) engine.frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    // Rate plus invert yields elapsed seconds divided by updates: 10,000 updates in 50 µs give
    // 5e-9, which the console prints with an "n" suffix.
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateBehaviours)->Arg(10000);

// 10,000 routines resumed every frame, and 10,000 that only wait.
void BM_RoutinesResumedEachFrame(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("Bench");
    auto* w = scene.createNode("W")->addComponent<Waiter>();
    // All the routines belong to one behaviour, so the figure holds routine cost rather than the
    // cost of 10,000 nodes.
    for (int i = 0; i < 10000; ++i) w->startRoutine(w->Loop());
    for (auto _ : state) engine.frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RoutinesResumedEachFrame);

void BM_RoutinesWaitingSeconds(benchmark::State& state) {
    Engine engine;
    Scene& scene = engine.scenes().createScene("Bench");
    auto* w = scene.createNode("W")->addComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) w->startRoutine(w->Sleep());
    for (auto _ : state) engine.frame(1.0f / 60);
    // Items here are routines left waiting, not routines resumed.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RoutinesWaitingSeconds);

// Loading a 10,000-node scene file (parse + build + awake), and the parse alone.
// Written once per run under a name of this process's own (runs side by side never read one
// another's half-written file) and removed at the end.
struct BigSceneFile {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("roadvane-bench-10000-" + std::to_string(::getpid()) + ".json");
    ~BigSceneFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

std::filesystem::path bigScene() {
    static BigSceneFile file;
    const std::filesystem::path& path = file.path;
    if (std::filesystem::exists(path)) return path;
    std::ofstream out(path);
    out << "{\"nodes\":[";
    for (int i = 0; i < 100; ++i) {
        out << (i ? "," : "") << "{\"name\":\"Group" << i << "\",\"children\":[";
        for (int j = 0; j < 99; ++j)
            out << (j ? "," : "") << "{\"name\":\"N" << j << "\",\"position\":[" << j << ",0," << i
                << "],\"components\":[{\"type\":\"EmptyUpdate\"}]}";
        out << "]}";
    }
    out << "]}";
    return path;
}

void BM_LoadSceneFile10000(benchmark::State& state) {
    // Made before the loop, so writing the file is not timed.
    auto path = bigScene();
    Engine engine;
    for (auto _ : state) {
        std::string error;
        Scene* s = engine.scenes().loadSceneFileNow(path, &error);
        if (!s) state.SkipWithError(error.c_str());
    }
    state.SetLabel("10,000 nodes");
}
BENCHMARK(BM_LoadSceneFile10000)->Unit(benchmark::kMillisecond);

void BM_ParseSceneFile10000(benchmark::State& state) {
    auto path = bigScene();
    // DoNotOptimize keeps the otherwise unused parse result from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(SceneFile::parse(path, nullptr));
}
BENCHMARK(BM_ParseSceneFile10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
