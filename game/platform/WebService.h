#pragma once
// The engine's web client as the scripts reach it: one per engine, polled once per frame before
// the scripts' update. Runs against the real network in the desktop game and against a canned
// FakeTransport under the simulated device (tests, the harness): nothing there leaves the machine.
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/net/WebClient.h"

namespace rv::game {

class WebService final : public EngineSystem {
public:
    explicit WebService(std::unique_ptr<WebTransport> transport) : client_(std::move(transport)) {}
    const char* name() const override { return "web"; }
    void beforeUpdate() override { client_.poll(); }
    WebClient& client() { return client_; }

private:
    WebClient client_;
};

/// A routine wait until the request is done. The request must outlive the wait (keep its
/// shared_ptr in the routine). The predicate holds a plain pointer only: g++ 12 copies awaiter
/// temporaries of a co_await bitwise, which a predicate owning a shared_ptr would not survive.
inline detail::WaitAwaiter waitForRequest(const WebRequest& request) {
    const WebRequest* r = &request;
    return waitUntil([r] { return r->isDone(); });
}

/// The current engine's web client (added on first use, canned, when the engine has none).
WebClient& webClient();

} // namespace rv::game
