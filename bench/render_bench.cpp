// Rendering: 27 x 40 moving objects drawn unbatched (one draw each), through 40 dynamic shader
// batches (one draw per 27) and instanced (one draw for all, the limit). Each iteration times
// the frame that draws them (scripts, culling, the batches' matrices and the submit); moving
// the objects is left out. On the null backend that is the CPU submit alone; on the GL backend
// (offscreen llvmpipe, frame finished each iteration) the drawing as well, so the difference
// of the two is what the rasteriser costs. The counters submitMs and finishMs split each
// iteration into the frame itself and the wait for the drawing.
// Merging a region of 100,000 billboards against a plain copy of the same bytes.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderBackend.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"
#include "game/render/BillboardRegion.h"
#include "game/render/DynamicShaderBatcher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace rv;

constexpr int kPerBatch = game::DynamicShaderBatcher::MaxBatchedObject;
constexpr int kBatches = 40;
enum Mode { Unbatched = 0, Batched = 1, Instanced = 2 };

void movingObjects(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    const bool gl = state.range(1) != 0;
    Log::setEcho(false);
    Engine engine;
    auto* renderer = new Renderer(engine);
    engine.addSystem(std::unique_ptr<EngineSystem>(renderer));
    if (gl) {
        std::string error;
        auto backend = GlRenderBackend::createOffscreen(640, 360, &error);
        if (!backend) {
            state.SkipWithError(("no offscreen GL: " + error).c_str());
            return;
        }
        renderer->setBackend(std::move(backend));
    }
    Scene& scene = engine.scenes().createScene("Bench");
    SceneNode* cam = scene.createNode("Camera");
    cam->setPosition({0, 0, -60});
    cam->addComponent<Camera>();

    auto shared = std::make_shared<Material>("standard");
    shared->enableInstancing = mode == Instanced;
    std::vector<SceneNode*> objects;
    for (int b = 0; b < kBatches; ++b) {
        SceneNode* batchNode = nullptr;
        game::DynamicShaderBatcher* batcher = nullptr;
        if (mode == Batched) {
            batchNode = scene.createNode("Batch" + std::to_string(b));
            batchNode->setActive(false);
            batchNode->addComponent<MeshRenderer>()->material = std::make_shared<Material>("batching");
            batcher = batchNode->addComponent<game::DynamicShaderBatcher>();
        }
        for (int i = 0; i < kPerBatch; ++i) {
            SceneNode* n = scene.createNode("O");
            n->addComponent<MeshFilter>()->mesh = PrimitiveMesh::box();
            n->addComponent<MeshRenderer>()->material = mode == Unbatched ? std::make_shared<Material>("standard") : shared;
            objects.push_back(n);
            if (batcher) batcher->objectList.emplace_back(n);
        }
        if (batchNode) batchNode->setActive(true);
    }
    std::int64_t tick = 0;
    auto move = [&] {
        ++tick;
        for (std::size_t k = 0; k < objects.size(); ++k) {
            const float t = float(tick) * 0.02f + float(k) * 0.1f;
            const float x = float(k % 36) * 1.9f - 34.0f, y = float(k / 36) * 1.4f - 21.0f;
            objects[k]->setPosition({x + 0.3f * std::sin(t), y + 0.3f * std::cos(t), 0});
            objects[k]->setEulerAngles({t * 40, t * 60, 0});
        }
    };
    move();
    engine.frame(0.016f);
    engine.frame(0.016f);
    // Besides the whole time, the two parts: the frame (its submit; on the GL backend the
    // driver's calls too) and the wait for the drawing to finish (none on the null backend).
    using Clock = std::chrono::steady_clock;
    Clock::duration submit{}, finish{};
    for (auto _ : state) {
        state.PauseTiming();
        move();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        engine.frame(0.016f);
        const auto t1 = Clock::now();
        renderer->backend().finish();
        const auto t2 = Clock::now();
        submit += t1 - t0;
        finish += t2 - t1;
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["submitMs"] = benchmark::Counter(std::chrono::duration<double, std::milli>(submit).count(), perIteration);
    state.counters["finishMs"] = benchmark::Counter(std::chrono::duration<double, std::milli>(finish).count(), perIteration);
    state.counters["drawCalls"] = double(renderer->lastFrame().drawCalls);
    state.counters["visible"] = double(renderer->lastFrame().visibleRenderers);
    state.counters["objects"] = double(objects.size());
}

const char* const kModeNames[] = {"unbatched", "batched", "instanced"};

void registerMovingObjects() {
    for (int gl = 1; gl >= 0; --gl)
        for (int mode = 0; mode < 3; ++mode)
            benchmark::RegisterBenchmark(
                (std::string("MovingObjects27x40/") + (gl ? "gl/" : "null/") + kModeNames[mode]).c_str(), movingObjects)
                ->Args({mode, gl})
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
}

constexpr int kBillboards = 100000;

std::size_t mergedBytes(std::size_t vertices, std::size_t indices) {
    return vertices * (sizeof(Vec3) * 2 + sizeof(Vec4) + sizeof(Vec2)) + indices * sizeof(std::uint32_t);
}

void billboardMerge(benchmark::State& state) {
    Log::setEcho(false);
    Engine engine;
    Scene& scene = engine.scenes().createScene("Bench");
    SceneNode* region = scene.createNode("Region");
    region->setActive(false);
    auto mat = std::make_shared<Material>();
    for (int i = 0; i < kBillboards; ++i) {
        SceneNode* b = region->createChild("B");
        b->setLocalPosition({float(i % 400), 0, float(i / 400)});
        b->setLocalEulerAngles({0, float(i % 360), 0});
        b->addComponent<MeshFilter>()->mesh = PrimitiveMesh::quad();
        b->addComponent<MeshRenderer>()->material = mat;
    }
    auto* r = region->addComponent<game::BillboardRegion>();
    region->setActive(true);  // the first merge
    for (auto _ : state) {
        r->Regenerate();
        benchmark::ClobberMemory();
    }
    auto mesh = region->getComponent<MeshFilter>()->mesh;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mergedBytes(mesh->vertexCount(), mesh->indexCount())));
    state.counters["vertices"] = double(mesh->vertexCount());
}

void billboardCopy(benchmark::State& state) {
    // The same bytes the merge writes, copied with memcpy into a fresh buffer each time (the
    // merge builds a fresh mesh, so it pays for new pages too): the memory-bandwidth limit.
    const std::size_t quadVertices = PrimitiveMesh::quad()->vertexCount(), quadIndices = PrimitiveMesh::quad()->indexCount();
    const std::size_t bytes = mergedBytes(kBillboards * quadVertices, kBillboards * quadIndices);
    std::vector<std::uint8_t> src(bytes, 7);
    for (auto _ : state) {
        std::unique_ptr<std::uint8_t[]> dst(new std::uint8_t[bytes]);
        std::memcpy(dst.get(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

BENCHMARK(billboardMerge)->Name("Billboards100k/merge")->Unit(benchmark::kMillisecond);
BENCHMARK(billboardCopy)->Name("Billboards100k/memcpy")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    registerMovingObjects();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
