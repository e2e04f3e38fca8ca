// A level as the player sees it (chase view behind the truck of level 501), drawn offscreen at
// 1280 x 720, and the main menu over its depot backdrop (run from another folder holding an
// assets/scenes copy to compare two backdrops), against the same level with its batchers and billboard regions taken out of the
// scene files (every batched part and every tree then drawn on its own). Counters: draw calls
// and visible renderers of the frame. A headless frame (no drawing) of both is the baseline.
// CPU time is the whole process's (the rasteriser's threads included); ROADVANE_ASSETS set to
// another assets folder compares its shaders with the same program.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/Renderer.h"
#include "game/platform/PrefKeys.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace rv;
namespace fs = std::filesystem;

std::string scenesFolder() {
    for (const char* dir : {"assets/scenes", "../assets/scenes", "../../assets/scenes"})
        if (fs::exists(std::string(dir) + "/build.json")) return dir;
    return "assets/scenes";
}

void strip(nlohmann::json& j) {
    if (j.is_object()) {
        if (auto c = j.find("components"); c != j.end() && c->is_array()) {
            nlohmann::json kept = nlohmann::json::array();
            for (auto& comp : *c) {
                const std::string type = comp.value("type", "");
                if (type != "DynamicShaderBatcher" && type != "BillboardRegion") kept.push_back(comp);
            }
            *c = kept;
        }
        for (auto& [k, v] : j.items()) strip(v);
    } else if (j.is_array()) {
        for (auto& v : j) strip(v);
    }
}

// A copy of the scenes folder without batchers and billboard regions (made once per run and
// removed at its end).
struct UnbatchedCopy {
    fs::path out = fs::temp_directory_path() / ("roadvane-world-bench-" + std::to_string(::getpid()));
    ~UnbatchedCopy() {
        std::error_code ec;
        fs::remove_all(out, ec);
    }
};

std::string unbatchedFolder() {
    static UnbatchedCopy copy;
    static std::string folder = [] {
        const fs::path& out = copy.out;
        fs::remove_all(out);
        fs::copy(scenesFolder(), out, fs::copy_options::recursive);
        for (auto& entry : fs::recursive_directory_iterator(out)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream in(entry.path());
            nlohmann::json j = nlohmann::json::parse(in, nullptr, true, true);
            in.close();
            strip(j);
            std::ofstream(entry.path(), std::ios::trunc) << j.dump();
        }
        return out.string();
    }();
    return folder;
}

std::unique_ptr<Engine> levelEngine(const std::string& folder, bool gl, std::string* error) {
    Log::setEcho(false);
    auto e = std::make_unique<Engine>();
    e->setPrefs(std::make_unique<MemoryPrefStore>());
    e->prefs().setInt(game::keys::ControlsDialog, 1);
    e->prefs().setInt(game::keys::Timer, 1000);
    e->prefs().setInt(game::keys::LevelID, 501);
    e->prefs().setInt(game::keys::MapSection, 11);
    e->installSystems();
    e->scenes().setScenesFolder(folder);
    if (!e->scenes().loadBuildTable()) return nullptr;
    e->scenes().loadScene(2);
    for (int k = 0; k < 60; ++k) e->frame(1.0f / 60);
    if (gl) {
        auto backend = GlRenderBackend::createOffscreen(1280, 720, error);
        if (!backend) return nullptr;
        e->system<Renderer>()->setBackend(std::move(backend));
    }
    return e;
}

void levelFrame(benchmark::State& state) {
    const bool batched = state.range(0) != 0;
    const bool gl = state.range(1) != 0;
    std::string error;
    auto e = levelEngine(batched ? scenesFolder() : unbatchedFolder(), gl, &error);
    if (!e) return state.SkipWithError(("level did not start: " + error).c_str());
    Renderer& renderer = *e->system<Renderer>();
    for (auto _ : state) {
        e->frame(1.0f / 60);
        renderer.backend().finish();  // the rasteriser's work belongs to the frame
    }
    const FrameStats& s = e->system<Renderer>()->lastFrame();
    state.counters["drawCalls"] = double(s.drawCalls);
    state.counters["visible"] = double(s.visibleRenderers);
    state.counters["renderers"] = double(s.renderers);
    state.counters["triangles"] = double(s.triangles);
}
BENCHMARK(levelFrame)
    ->ArgNames({"batched", "gl"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()  // software GL draws on threads of its own
    ->MinTime(2.0);

// The main menu as a returning player sees it: the depot backdrop, the menu truck and the panel.
void menuFrame(benchmark::State& state) {
    Log::setEcho(false);
    std::string error;
    auto e = std::make_unique<Engine>();
    e->setPrefs(std::make_unique<MemoryPrefStore>());
    e->installSystems();
    e->scenes().setScenesFolder(scenesFolder());
    if (!e->scenes().loadBuildTable()) return state.SkipWithError("no scene table");
    e->scenes().loadScene(1);
    auto backend = GlRenderBackend::createOffscreen(1280, 720, &error);
    if (!backend) return state.SkipWithError(error.c_str());
    e->system<Renderer>()->setBackend(std::move(backend));
    for (int k = 0; k < 90; ++k) e->frame(1.0f / 60);  // past the opening fade
    Renderer& renderer = *e->system<Renderer>();
    for (auto _ : state) {
        e->frame(1.0f / 60);
        renderer.backend().finish();
    }
    const FrameStats& s = renderer.lastFrame();
    state.counters["drawCalls"] = double(s.drawCalls);
    state.counters["triangles"] = double(s.triangles);
}
BENCHMARK(menuFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
