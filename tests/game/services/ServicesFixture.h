#pragma once
// A test bed for the online services: an engine with an in-memory store, recorded analytics, a
// fresh local ad network and the canned web transport.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/FakeTransport.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/platform/AdSdk.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/LocalAdNetwork.h"
#include "game/platform/WebService.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rv::game::test {

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        engine.setPrefs(std::make_unique<MemoryPrefStore>());
        events = std::make_shared<MemoryAnalytics>();
        engine.setService<AnalyticsSdk>(events);
        AdNetworkConfig cfg;
        cfg.showCards = false;
        net = std::make_shared<LocalAdNetwork>(cfg);
        engine.setService<AdSdk>(net);
        fake = webClient().fake();
        Log::since(logCursor);
    }
    ~ServicesTest() override {
        engine.scenes().unloadAll();
    }
    PrefStore& prefs() { return engine.prefs(); }
    /// Runs frames; the ad network's clock runs at the end of each, as in the game.
    void run(int frames = 1, float dt = 1.0f / 60) {
        for (int k = 0; k < frames; ++k) {
            engine.frame(dt);
            net->advance(dt);
        }
    }
    void runSeconds(float seconds, float dt = 1.0f / 60) { run(static_cast<int>(seconds / dt + 0.5f), dt); }
    /// Destroys every node of the test scene now.
    void clearScene() {
        while (!scene.roots().empty()) engine.destroyImmediate(scene.roots().back().get());
    }
    std::vector<std::string> takeEvents() { return events->take(); }
    std::vector<std::string> newLog() { return Log::since(logCursor); }
    bool logged(const std::string& line) {
        for (auto& l : Log::lines())
            if (l == line) return true;
        return false;
    }

    Engine engine;
    Scene& scene = engine.scenes().createScene("Test", 1);
    std::shared_ptr<MemoryAnalytics> events;
    std::shared_ptr<LocalAdNetwork> net;
    FakeTransport* fake = nullptr;
    std::size_t logCursor = 0;
};

} // namespace rv::game::test
