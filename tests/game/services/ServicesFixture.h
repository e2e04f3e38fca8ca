#pragma once
// A test bed for the online services: an engine with an in-memory store, recorded analytics, a
// fresh local ad network and the canned web transport.
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/FakeTransport.h"
#include "engine/prefs/MemoryPrefStore.h"
#include "game/platform/AdSdk.h"
#include "game/platform/AnalyticsSdk.h"
#include "game/platform/LocalAdNetwork.h"
#include "game/platform/WebService.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rv::game::test {

class ServicesTest : public rv::test::EngineFixture {
protected:
    ServicesTest() : EngineFixture("Test", 1) {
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
    /// The ad network's clock runs at the end of each frame, as in the game.
    void oneFrame(float dt) override {
        engine.frame(dt);
        net->advance(dt);
    }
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

    std::shared_ptr<MemoryAnalytics> events;
    std::shared_ptr<LocalAdNetwork> net;
    FakeTransport* fake = nullptr;
    std::size_t logCursor = 0;
};

} // namespace rv::game::test
