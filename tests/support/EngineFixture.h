#pragma once
// The test bed most game tests start from: an engine with an in-memory store and one scene, and
// the loops that run it. Physics and a flat ground are one call each.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/MemoryPrefStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace rv::test {

class EngineFixture : public ::testing::Test {
protected:
    explicit EngineFixture(std::string sceneName = "Test", int buildIndex = -1)
        : scene(engine.scenes().createScene(std::move(sceneName), buildIndex)) {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
    }

    virtual ~EngineFixture() = default;

    PrefStore& prefs() { return engine.prefs(); }
    /// One frame of `dt` seconds (a fixture may run more beside the engine's frame).
    virtual void oneFrame(float dt) { engine.frame(dt); }
    /// Runs frames of `dt` seconds (`step` when none is given).
    void run(int frames = 1, float dt = 0) {
        for (int k = 0; k < frames; ++k) oneFrame(dt > 0 ? dt : step);
    }
    /// Runs frames until `seconds` have passed (to the nearest frame).
    void runSeconds(float seconds, float dt = 0) {
        const float d = dt > 0 ? dt : step;
        run(static_cast<int>(seconds / d + 0.5f), d);
    }
    /// The physics world, stepped by every frame.
    void addPhysics() { engine.addSystem(std::make_unique<PhysicsWorld>(engine)); }
    /// A flat box of ground whose top is at y = 0, `width` along x and `depth` along z.
    SceneNode* addGround(float width = 4000, float depth = 4000) {
        SceneNode* g = scene.createNode("Ground");
        g->setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->setSize({width, 1, depth});
        return g;
    }

    Engine engine;
    Scene& scene;
    float step = 1.0f / 60;  ///< the frame of run and runSeconds
};

} // namespace rv::test
