// One physics step of a level: the player's loaded truck, N traffic vehicles driven by the
// game's lane drivers round a road graph of N loops, and 200 loose dynamic bodies (cargo and
// props), on a large floor.
// BM_PhysicsStep times the world's step alone, with the loose bodies settled (asleep) and with
// them all woken before each step; BM_FixedFrame a whole 20 ms frame with the vehicle and
// traffic scripts (their look-ahead sweeps included), which should grow in step with N.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/vehicle/VehicleController.h"
#include "game/world/LaneDriver.h"
#include "game/world/RoadGraph.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace rv;
using namespace rv::game;

/// `loops` one-way square loops of four 60 m roads, 100 m apart on a grid: loop i is "l<i>",
/// its roads "l<i>e0" to "l<i>e3".
RoadGraph loopGraph(int loops) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(loops))));
    std::string nodes, edges;
    for (int i = 0; i < loops; ++i) {
        const int cx = 100 * (i % side + 1), cz = 100 * (i / side + 1);
        const int corner[4][2] = {{-30, -30}, {-30, 30}, {30, 30}, {30, -30}};
        for (int k = 0; k < 4; ++k) {
            char buf[256];
            std::snprintf(buf, sizeof buf, "%s{\"id\": \"l%dn%d\", \"at\": [%d, 0, %d]}", nodes.empty() ? "" : ",", i,
                          k, cx + corner[k][0], cz + corner[k][1]);
            nodes += buf;
            std::snprintf(
                buf, sizeof buf,
                "%s{\"id\": \"l%de%d\", \"from\": \"l%dn%d\", \"to\": \"l%dn%d\", \"lanes\": 1, \"width\": 7, "
                "\"speedKmh\": 40, \"oneWay\": true}",
                edges.empty() ? "" : ",", i, k, i, k, i, (k + 1) % 4);
            edges += buf;
        }
    }
    std::string error;
    auto graph = RoadGraph::parse("{\"nodes\": [" + nodes + "], \"edges\": [" + edges + "]}", &error);
    if (!graph) {
        std::fprintf(stderr, "bench road graph: %s\n", error.c_str());
        std::abort();
    }
    return *graph;
}

struct Level {
    RoadGraph graph;  // outlives the engine: the drivers keep a pointer to it
    Engine engine;
    PhysicsWorld* world = nullptr;

    Level(int vehicles, int bodies) : graph(loopGraph(vehicles)) {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        engine.addSystem(std::make_unique<PhysicsWorld>(engine));
        world = engine.system<PhysicsWorld>();
        Scene& scene = engine.scenes().createScene("Bench");
        SceneNode* ground = scene.createNode("Ground");
        ground->setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({4000, 1, 4000});

        SceneNode* player = scene.createNode("Truck");
        player->setPosition({0, 0.3f, -30});
        auto* truck = player->addComponent<VehicleController>();
        truck->vehicleType = "loadedTruck";
        truck->throttle = 0.6f;
        truck->steer = 0.3f;  // circles at the start

        // Each traffic vehicle drives its own loop of lanes, so the count alone changes the load.
        for (int i = 0; i < vehicles; ++i) {
            const LaneRef lane{graph.edgeIndex("l" + std::to_string(i) + "e0"), true, 0};
            const Vec3 p = graph.lanePoint(lane, 10), d = graph.laneDirection(lane, 10);
            SceneNode* n = scene.createNode("Traffic");
            n->setPosition(p + Vec3(0, 0.3f, 0));
            n->setRotation(quatFromEuler(Vec3(0, glm::degrees(std::atan2(d.x, d.z)), 0)));
            auto* v = n->addComponent<VehicleController>();
            v->vehicleType = i % 4 == 0 ? "truck" : "lightCar";
            auto* driver = n->addComponent<LaneDriver>();
            driver->seed = i + 1;
            driver->place(graph, lane, 10);
        }
        for (int i = 0; i < bodies; ++i) {
            SceneNode* b = scene.createNode("Cargo");
            b->setPosition({-60.0f + 3.0f * static_cast<float>(i % 20), 0.5f + 1.1f * static_cast<float>(i / 100),
                            -60.0f + 3.0f * static_cast<float>((i / 20) % 5)});
            if (i % 3 == 0) b->addComponent<SphereCollider>()->setRadius(0.4f);
            else b->addComponent<BoxCollider>();
            b->addComponent<Rigidbody>()->setMass(50);
        }
        for (int i = 0; i < 150; ++i) engine.frame(0.02f);  // everything built, moving, settled
    }
    /// Bodies Bullet still simulates (resting cargo falls asleep; vehicles never do).
    int awakeBodies() const {
        int n = 0;
        for (Rigidbody* b : engine.findObjectsOfType<Rigidbody>()) n += b->isSleeping() ? 0 : 1;
        return n;
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), 200);
    const bool awake = state.range(1) != 0;
    std::vector<Rigidbody*> loose;
    for (Rigidbody* b : level.engine.findObjectsOfType<Rigidbody>())
        if (b->node().name == "Cargo") loose.push_back(b);
    for (auto _ : state) {
        if (awake)
            for (Rigidbody* b : loose) b->wakeUp();
        level.world->fixedStep(0.02f);
    }
    state.counters["objects"] = static_cast<double>(level.world->objectCount());
    state.counters["awake"] = static_cast<double>(level.awakeBodies());
}

void BM_FixedFrame(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)), 200);
    for (auto _ : state) level.engine.frame(0.02f);
    state.counters["awake"] = static_cast<double>(level.awakeBodies());
}

} // namespace

BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"vehicles", "awake"})
    ->ArgsProduct({{10, 40, 160}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FixedFrame)->ArgName("vehicles")->Arg(10)->Arg(40)->Arg(160)->Arg(320)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
