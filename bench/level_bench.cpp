// One headless frame of a level scene with its traffic, the truck, the cargo and every level
// script, against a frame of an empty scene with the same engine systems as the baseline; and
// the minimap's picture of the town round the level's start, which the panel draws ten times a
// second; and the way on foot from the truck's door round the truck to the house, which the
// guidance finds twice a second while the character walks.
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/control/MinimapPicture.h"
#include "game/platform/PrefKeys.h"
#include "game/world/RoadGraph.h"
#include "game/world/WalkPath.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace rv;

std::string scenesFolder() {
    // Run from the build tree or the source root.
    for (const char* dir : {"assets/scenes", "../assets/scenes", "../../assets/scenes"})
        if (std::filesystem::exists(std::string(dir) + "/build.json")) return dir;
    return "assets/scenes";
}

std::unique_ptr<Engine> levelEngine(int sceneIndex, int section = 31, int level = 505) {
    auto e = std::make_unique<Engine>();
    e->setPrefs(std::make_unique<MemoryPrefStore>());
    e->prefs().setInt(game::keys::ControlsDialog, 1);  // no dialog freezing the level
    e->prefs().setInt(game::keys::Timer, 1000);
    e->prefs().setInt(game::keys::LevelID, level);
    e->prefs().setInt(game::keys::MapSection, section);
    e->installSystems();
    e->scenes().setScenesFolder(scenesFolder());
    if (!e->scenes().loadBuildTable()) return nullptr;
    if (sceneIndex >= 0) e->scenes().loadScene(sceneIndex);
    else e->scenes().createScene("Empty");
    for (int k = 0; k < 120; ++k) e->frame(1.0f / 60);  // settle: bodies resting, routines running
    return e;
}

void BM_EmptySceneFrame(benchmark::State& state) {
    auto e = levelEngine(-1);
    if (!e) return state.SkipWithError("no build table");
    for (auto _ : state) e->frame(1.0f / 60);
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_LevelFrame(benchmark::State& state) {
    auto e = levelEngine(static_cast<int>(state.range(0)));
    if (!e || !e->scenes().activeScene() || e->scenes().activeScene()->buildIndex() != state.range(0))
        return state.SkipWithError("level scene did not load");
    for (auto _ : state) e->frame(1.0f / 60);
}
BENCHMARK(BM_LevelFrame)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_MinimapPicture(benchmark::State& state) {
    auto g = game::RoadGraph::load("roads/area1.json");
    if (!g || g->nodes().size() < 2) return state.SkipWithError("no road graph");
    Vec3 from = g->nodes().front().position, to = g->nodes()[g->nodes().size() / 2].position;
    game::RoadPath way = g->shortestPath(from, to);
    game::MinimapPicture picture(192, 110);
    for (auto _ : state) {
        picture.draw(state.range(0) ? &*g : nullptr, from, state.range(0) ? way.points : std::vector<Vec3>{}, to, {255, 205, 40});
        benchmark::DoNotOptimize(picture.image().rgba.data());
    }
}
BENCHMARK(BM_MinimapPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);  // 0: the empty disc

void BM_WalkWay(benchmark::State& state) {
    // Section 22's bay, the truck where the heaviest one stops after the route (7.3 m short of
    // the marker, 1.1 m to its right, turned 33 degrees right): the house lies off its far side.
    auto e = levelEngine(3, 22, 514);
    SceneNode* truck = e ? e->findNode("/TruckAndCargo/Truck") : nullptr;
    SceneNode* bay = e ? e->findNode("/Parking") : nullptr;
    SceneNode* house = e ? e->findNode("/Finish") : nullptr;
    SceneNode* door = e ? e->findNode("/TruckAndCargo/Truck/GetOutPosition") : nullptr;
    if (!truck || !bay || !house || !door) return state.SkipWithError("level scene did not load");
    Vec3 f = bay->forward();
    f = glm::normalize(Vec3(f.x, 0, f.z));
    Vec3 r(f.z, 0, -f.x);
    truck->setPosition(bay->position() - f * 7.3f + r * 1.1f);
    truck->setRotation(quatFromEuler(Vec3(0, glm::degrees(std::atan2(f.x, f.z)) + 33.2f, 0)));
    for (int k = 0; k < 60; ++k) e->frame(1.0f / 60);
    PhysicsWorld& world = *e->system<PhysicsWorld>();
    std::size_t corners = 0;
    for (auto _ : state) {
        game::WalkWay way = game::findWalk(world, door->position(), house->position(), game::Walker{});
        corners = way.points.size();
        benchmark::DoNotOptimize(way.points.data());
    }
    state.counters["points"] = double(corners);
}
BENCHMARK(BM_WalkWay)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
