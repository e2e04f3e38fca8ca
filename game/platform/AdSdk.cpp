#include "game/platform/AdSdk.h"

#include "engine/core/Engine.h"
#include "game/platform/LocalAdNetwork.h"

namespace rv::game {
namespace {

[[maybe_unused]] const bool defaultRegistered =
    registerDefaultService<AdSdk>([](Engine&) { return std::make_shared<LocalAdNetwork>(); });

// Runs the local network's clock at the end of every frame, in real (unscaled) seconds: ads
// play on while the game is frozen behind them.
class AdNetworkSystem final : public EngineSystem {
public:
    explicit AdNetworkSystem(Engine& e) : engine_(e) {}
    const char* name() const override { return "ads"; }
    void endOfFrame() override {
        if (auto* net = dynamic_cast<LocalAdNetwork*>(engine_.existingService<AdSdk>()))
            net->advance(engine_.time.unscaledDeltaTime);
    }

private:
    Engine& engine_;
};

[[maybe_unused]] const bool registered = registerSystemFactory({250, [](Engine& e) { return std::make_unique<AdNetworkSystem>(e); }});

} // namespace

AdSdk& adSdk() { return *engine().service<AdSdk>(); }

} // namespace rv::game
