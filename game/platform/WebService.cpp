/*
 * Gives an engine its web client: canned under a SimDevice, on the system transport otherwise. The
 * factory registered at static initialisation builds the service, and webClient() finds it or adds
 * a canned one.
 */
#include "game/platform/WebService.h"

#include "engine/device/Device.h"
#include "engine/net/SystemTransport.h"
#include "engine/net/FakeTransport.h"

namespace rv::game {
namespace {

std::unique_ptr<WebTransport> transportFor(Engine& e) {
    if (dynamic_cast<SimDevice*>(&e.device())) return std::make_unique<FakeTransport>();
    return makeSystemTransport();
}

[[maybe_unused]] const bool registered =
    registerSystemFactory({300, [](Engine& e) { return std::make_unique<WebService>(transportFor(e)); }});

} // namespace

WebClient& webClient() {
    Engine& e = engine();
    if (auto* s = e.system<WebService>()) return s->client();
    auto service = std::make_unique<WebService>(std::make_unique<FakeTransport>());
    // Taken before the move, which leaves the unique_ptr empty.
    WebService* raw = service.get();
    e.addSystem(std::move(service));
    return raw->client();
}

} // namespace rv::game
