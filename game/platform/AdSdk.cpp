#include "game/platform/AdSdk.h"

#include "engine/core/Engine.h"
#include "game/platform/LocalAdNetwork.h"

#include <mutex>

namespace rv::game {
namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<AdSdk> sdk;
};

Installed& installed() {
    static Installed i;
    return i;
}

// Runs the local network's clock at the end of every frame, in real (unscaled) seconds: ads
// play on while the game is frozen behind them.
class AdNetworkSystem final : public EngineSystem {
public:
    explicit AdNetworkSystem(Engine& e) : engine_(e) {}
    const char* name() const override { return "ads"; }
    void endOfFrame() override {
        if (auto net = std::dynamic_pointer_cast<LocalAdNetwork>(adSdkShared()))
            net->advance(engine_.time.unscaledDeltaTime);
    }

private:
    Engine& engine_;
};

[[maybe_unused]] const bool registered = registerSystemFactory({250, [](Engine& e) { return std::make_unique<AdNetworkSystem>(e); }});

} // namespace

std::shared_ptr<AdSdk> adSdkShared() {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    if (!i.sdk) i.sdk = std::make_shared<LocalAdNetwork>();
    return i.sdk;
}

AdSdk& adSdk() { return *adSdkShared(); }

void setAdSdk(std::shared_ptr<AdSdk> sdk) {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    i.sdk = std::move(sdk);
}

} // namespace rv::game
